// The font configuration the window manager loads at start-up, compared with
// the one fontconfig loads by itself. Every test runs in a process of its
// own (one test per process under CTest), so that WinInitialize is the first
// to load a configuration.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "pmwin.h"

namespace {

// Each entry joins file and face index, so two faces of one collection stay apart ("a.ttc#0" and
// "a.ttc#1"). As a set, the result does not depend on the order in which fontconfig lists the
// fonts.
std::set<std::string> FontFiles(FcConfig *config) {
  std::set<std::string> files;
  // A pattern with no properties matches every font; the object set limits what comes back to file
  // and index.
  FcPattern *all = FcPatternCreate();
  FcObjectSet *os = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet *fs = FcFontList(config, all, os);
  for (int i = 0; fs && i < fs->nfont; ++i) {
    FcChar8 *file = nullptr;
    int index = 0;
    // The string still belongs to the pattern, so it has to be copied before the font set is
    // destroyed.
    FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file);
    FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &index);
    files.insert(std::string(file ? (const char *)file : "") + "#" + std::to_string(index));
  }
  if (fs)
    FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(all);
  return files;
}

// Kept as a vector, unlike the fonts, so two configurations must name their directories in the
// same order to compare equal.
std::vector<std::string> CacheDirs(FcConfig *config) {
  std::vector<std::string> dirs;
  FcStrList *list = FcConfigGetCacheDirs(config);
  while (FcChar8 *d = list ? FcStrListNext(list) : nullptr)
    dirs.push_back((const char *)d);
  if (list)
    FcStrListDone(list);
  return dirs;
}

// What a request comes to: the file chosen and the rendering the
// configuration's rules ask for.
std::string Match(FcConfig *config, const char *request) {
  FcPattern *p = FcNameParse((const FcChar8 *)request);
  // The configuration's rules and then the defaults have to be filled in before FcFontMatch, or
  // the match would ignore them.
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  FcPattern *m = FcFontMatch(config, p, &r);
  // Stays "none" when nothing matches, so two configurations that both find no font compare equal.
  std::string s = "none";
  if (m) {
    FcChar8 *file = nullptr;
    FcBool antialias = FcFalse, hinting = FcFalse;
    // A property missing from the match leaves its variable untouched: -1 then shows up in the
    // text, as in "lcd=-1", and differs from a real 0.
    int hintstyle = -1, rgba = -1, lcdfilter = -1;
    FcPatternGetString(m, FC_FILE, 0, &file);
    FcPatternGetBool(m, FC_ANTIALIAS, 0, &antialias);
    FcPatternGetBool(m, FC_HINTING, 0, &hinting);
    FcPatternGetInteger(m, FC_HINT_STYLE, 0, &hintstyle);
    FcPatternGetInteger(m, FC_RGBA, 0, &rgba);
    FcPatternGetInteger(m, FC_LCD_FILTER, 0, &lcdfilter);
    s = std::string(file ? (const char *)file : "") + " aa=" + std::to_string(antialias) +
        " hint=" + std::to_string(hinting) + " style=" + std::to_string(hintstyle) +
        " rgba=" + std::to_string(rgba) + " lcd=" + std::to_string(lcdfilter);
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return s;
}

const char *const kRequests[] = {
    "Sans",      "Serif", "Monospace", "Sans:bold", "Sans:italic", "DejaVu Sans:pixelsize=12",
    "Helvetica", "Times", "Courier",   ":lang=ja",  ":lang=ar",    "NoSuchFamily:pixelsize=9",
};

// Call this after WinInitialize: FcConfigGetCurrent loads a configuration itself when there is
// none, and the comparison would then prove nothing. A failed ASSERT here leaves only this
// function, and the calling test goes on.
void ExpectSameAsFontconfigsOwn() {
  FcConfig *loaded = FcConfigGetCurrent();
  ASSERT_NE(loaded, nullptr);
  // A second, separate load that does not become the current one; it is owned here and destroyed
  // below, while the current one is not.
  FcConfig *own = FcInitLoadConfigAndFonts();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(FontFiles(loaded), FontFiles(own));
  EXPECT_EQ(CacheDirs(loaded), CacheDirs(own));
  for (const char *request : kRequests) {
    SCOPED_TRACE(request);
    EXPECT_EQ(Match(loaded, request), Match(own, request));
  }
  FcConfigDestroy(own);
}

TEST(PmFontConfiguration, IsTheOneFontconfigLoadsByItself) {
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  // Two empty sets would also compare equal, so the list must hold something first.
  EXPECT_FALSE(FontFiles(FcConfigGetCurrent()).empty());
  ExpectSameAsFontconfigsOwn();
  EXPECT_GT(QFontMetrics(QApplication::font()).height(), 0);
  WinTerminate(hab);
}

TEST(PmFontConfiguration, ConfigurationThatDoesNotLoadGetsFontconfigsFallback) {
  // fontconfig complains and falls back to its built-in configuration
  setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  // FONTCONFIG_FILE must still be set here, since the comparison load reads it again.
  ExpectSameAsFontconfigsOwn();
  EXPECT_GT(QFontMetrics(QApplication::font()).height(), 0);
  WinTerminate(hab);
  unsetenv("FONTCONFIG_FILE");
}

TEST(PmFontConfiguration, SecondStartMeasuresAsTheFirst) {
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  // Taken as plain numbers, which outlast WinTerminate and can be held against the second start.
  int height = QFontMetrics(QApplication::font()).height();
  int width = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("~Memory"));
  WinTerminate(hab);
  hab = WinInitialize(0);
  ASSERT_NE(hab, NULLHANDLE);
  ExpectSameAsFontconfigsOwn();
  EXPECT_EQ(QFontMetrics(QApplication::font()).height(), height);
  EXPECT_EQ(QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("~Memory")), width);
  WinTerminate(hab);
}

} // namespace
