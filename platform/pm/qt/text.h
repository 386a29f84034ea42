// Texts of the window manager: code page 850, UTF-8 and mnemonics.
#pragma once

#include <QChar>
#include <QString>
#include <cstddef>
#include <string>

#include "pm/pmwin.h"

QString PmCp850ToUnicode(const char *psz, size_t cch);
// A text handed to the window manager: UTF-8 when it is valid UTF-8,
// otherwise code page 850 (which every byte string is).
QString PmText(const std::string &raw);
// How many bytes of a text fit in cbMax bytes without cutting a character.
size_t PmTextFits(const std::string &raw, size_t cbMax);
QString PmTemplateText(PCSZ psz, ULONG codePage);
// "~" marks a mnemonic: converts to the widget toolkit's "&" notation.
QString PmMnemonicToQt(const QString &s);
// The text as drawn: "~~" shows as "~", a single "~" not at all.
QString PmMnemonicShown(const QString &s);
// The character after "~", lower case, or 0.
QChar PmMnemonicChar(const QString &s);
