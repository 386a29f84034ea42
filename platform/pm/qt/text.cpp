// Texts of the window manager: code page 850, UTF-8 and mnemonics.
#include "text.h"

#include <cstring>

#include "utf8.h"

// Code page 850 to Unicode, all 256 code points. The lower half is ASCII
// (control codes such as the line feed stay control codes).
static const unsigned short Cp850[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B,
    0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8,
    0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2,
    0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9,
    0x00B3, 0x00B2, 0x25A0, 0x00A0};

QString PmCp850ToUnicode(const char *psz, size_t cch) {
  QString s;
  s.reserve((qsizetype)cch);
  for (size_t i = 0; i < cch; ++i)
    s.append(QChar(Cp850[(unsigned char)psz[i]]));
  return s;
}

QString PmText(const std::string &raw) {
  size_t cbCut;
  bool fMulti;
  size_t n = utf8::ValidPrefix(raw.data(), raw.size(), &cbCut, &fMulti);
  if (n == raw.size())
    return QString::fromUtf8(raw.data(), (qsizetype)raw.size());
  // UTF-8 cut to a buffer's length, the last character split (and perhaps
  // a blank put after it): still UTF-8, without the stump
  if (cbCut && fMulti && raw.find_first_not_of(' ', n + cbCut) == std::string::npos) {
    std::string whole = raw.substr(0, n) + raw.substr(n + cbCut);
    return QString::fromUtf8(whole.data(), (qsizetype)whole.size());
  }
  return PmCp850ToUnicode(raw.data(), raw.size());
}

size_t PmTextFits(const std::string &raw, size_t cbMax) {
  // in UTF-8 the cut goes before the character it would split; in code
  // page 850 every byte is a character
  return utf8::Fits(raw.data(), raw.size(), cbMax);
}

QString PmTemplateText(PCSZ psz, ULONG codePage) {
  if (!psz)
    return QString();
  if (codePage == 850 || codePage == 0)
    return PmCp850ToUnicode(psz, strlen(psz));
  return QString::fromUtf8(psz);
}

// "~S" marks S as the mnemonic; "~~" is a tilde. Ampersands are literal.
QString PmMnemonicToQt(const QString &s) {
  QString out;
  out.reserve(s.size() + 2);
  for (qsizetype i = 0; i < s.size(); ++i) {
    QChar c = s.at(i);
    if (c == QLatin1Char('&')) {
      out += QStringLiteral("&&");
    } else if (c == QLatin1Char('~')) {
      if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('~')) {
        out += QLatin1Char('~');
        ++i;
      } else if (i + 1 < s.size()) {
        out += QLatin1Char('&');
      }
    } else {
      out += c;
    }
  }
  return out;
}

QString PmMnemonicShown(const QString &s) {
  QString out = PmMnemonicToQt(s);
  // "&&" is a drawn "&"; a single "&" marks the mnemonic and is not drawn
  QString shown;
  shown.reserve(out.size());
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (out.at(i) == QLatin1Char('&') && i + 1 < out.size())
      ++i;
    shown += out.at(i);
  }
  return shown;
}

QChar PmMnemonicChar(const QString &s) {
  for (qsizetype i = 0; i + 1 < s.size(); ++i) {
    if (s.at(i) != QLatin1Char('~'))
      continue;
    if (s.at(i + 1) == QLatin1Char('~')) {
      ++i;
      continue;
    }
    return s.at(i + 1).toLower();
  }
  return QChar();
}

ULONG WinCpTranslateString(HAB hab, ULONG cpSrc, PCSZ pszSrc, ULONG cpDst, ULONG cchDestMax,
                           PSZ pchDest) {
  (void)hab; // translating needs no session
  if (!pszSrc || !pchDest || cchDestMax == 0)
    return 0;
  pchDest[0] = '\0';
  if ((cpSrc != CP_WINTEXT && cpSrc != CP_850 && cpSrc != CP_UTF8) || cpDst != CP_UTF8)
    return 0;
  std::string raw = pszSrc;
  QString text = cpSrc == CP_850    ? PmCp850ToUnicode(raw.data(), raw.size())
                 : cpSrc == CP_UTF8 ? QString::fromUtf8(raw.data(), (qsizetype)raw.size())
                                    : PmText(raw);
  std::string out = text.toUtf8().toStdString();
  size_t n = PmTextFits(out, cchDestMax - 1);
  memcpy(pchDest, out.data(), n);
  pchDest[n] = '\0';
  return (ULONG)n;
}
