// A page as a report, read from the filled dialog's own controls.
//
// The controls are read as the page shows them: the static texts and
// entry fields that are visible, each at its place in dialog units, with
// its text in UTF-8. Controls whose heights overlap stand in one row; rows
// go from the top of the page down, and a row's controls from left to
// right. The frames drawn round groups of rows part the groups. A drive
// page has a heading (IDT_HEADING) whose words stand over the grid's
// columns, each character HEADING_CELL units wide:
//
//   Drive / Label     FSD     Total KB   Avail KB   SpU  BpS
//   C:    SYSTEM      EXT4      264212    81767188   8    512
#include "pages/report.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pages/drives.h"
#include "resources/resid.h"

namespace {

// A control that shows text.
typedef struct _ITEM {
  ULONG id;
  BOOL fValue; // an entry field, else a static text
  ULONG flStyle;
  LONG x, y, cx, cy; // dialog units
  std::string shown; // the text in UTF-8, as it shows
  std::string text;  // ... without the blanks and line ends around it
} ITEM;

typedef struct _BOX {
  LONG x, y, cx, cy;
} BOX;

typedef struct _ROW {
  std::vector<ITEM> items;
  LONG yBottom, yTop;
} ROW;

// A column of a drive grid, and the heading word over it.
typedef struct _COLUMN {
  LONG x, cx;
  ULONG flAlign; // DT_LEFT, DT_CENTER or DT_RIGHT
  int iWord;     // the heading word over it, -1 for none
  size_t cch;    // its width in characters
} COLUMN;

typedef struct _WORD {
  std::string text;
  double x0, x1; // dialog units
} WORD;

const char kBlanks[] = " \t\r\n";

std::string Trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(kBlanks);
  if (a == std::string::npos)
    return std::string();
  size_t b = s.find_last_not_of(kBlanks);
  return s.substr(a, b - a + 1);
}

// The characters of a UTF-8 text (its continuation bytes do not count).
size_t Chars(const std::string &s) {
  size_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xc0) != 0x80;
  return n;
}

std::string Padded(const std::string &s, size_t cch, ULONG flAlign) {
  size_t have = Chars(s);
  if (have >= cch)
    return s;
  size_t pad = cch - have;
  if (flAlign & DT_RIGHT)
    return std::string(pad, ' ') + s;
  if (flAlign & DT_CENTER)
    return std::string(pad / 2, ' ') + s + std::string(pad - pad / 2, ' ');
  return s + std::string(pad, ' ');
}

std::string WithoutTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// A window's text as it shows, in UTF-8.
std::string TextOf(HWND hwnd) {
  CHAR raw[1024], utf8[4096];
  raw[0] = '\0';
  WinQueryWindowText(hwnd, sizeof raw, raw);
  WinCpTranslateString(WinQueryAnchorBlock(hwnd), CP_WINTEXT, raw, CP_UTF8, sizeof utf8, utf8);
  return utf8;
}

// The place of a control in its dialog's units.
void PlaceOf(HWND hwndDlg, HWND hwnd, LONG *px, LONG *py, LONG *pcx, LONG *pcy) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  POINTL aptl[2] = {{swp.x, swp.y}, {swp.x + swp.cx, swp.y + swp.cy}};
  WinMapDlgPoints(hwndDlg, aptl, 2, FALSE);
  *px = aptl[0].x;
  *py = aptl[0].y;
  *pcx = aptl[1].x - aptl[0].x;
  *pcy = aptl[1].y - aptl[0].y;
}

// The page's static texts and entry fields, and the frames round groups.
void ReadControls(HWND hwndDlg, std::vector<ITEM> *pItems, std::vector<BOX> *pFrames) {
  for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    ULONG flStyle = WinQueryWindowULong(h, QWL_STYLE);
    if (!(flStyle & WS_VISIBLE))
      continue;
    CHAR szClass[16] = "";
    WinQueryClassName(h, sizeof szClass, szClass);
    BOOL fStatic = strcmp(szClass, "#5") == 0, fEntry = strcmp(szClass, "#6") == 0;
    ULONG ss = flStyle & 0x3f;
    if (fStatic && (ss == SS_FGNDFRAME || ss == SS_BKGNDFRAME || ss == SS_HALFTONEFRAME ||
                    ss == SS_GROUPBOX)) {
      BOX b;
      PlaceOf(hwndDlg, h, &b.x, &b.y, &b.cx, &b.cy);
      pFrames->push_back(b);
      continue;
    }
    if (!fEntry && !(fStatic && ss == SS_TEXT))
      continue;
    ITEM it;
    it.id = WinQueryWindowUShort(h, QWS_ID);
    it.fValue = fEntry;
    it.flStyle = flStyle;
    PlaceOf(hwndDlg, h, &it.x, &it.y, &it.cx, &it.cy);
    it.shown = TextOf(h);
    it.text = Trimmed(it.shown);
    pItems->push_back(it);
  }
}

// The rows of the controls, from the top down, each from left to right.
std::vector<ROW> Rows(std::vector<ITEM> items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const ITEM &a, const ITEM &b) { return a.y + a.cy > b.y + b.cy; });
  std::vector<ROW> rows;
  for (ITEM &it : items) {
    if (rows.empty() || it.y >= rows.back().yTop || it.y + it.cy <= rows.back().yBottom) {
      ROW r;
      r.yBottom = it.y;
      r.yTop = it.y + it.cy;
      rows.push_back(r);
    }
    ROW &r = rows.back();
    r.yBottom = std::min(r.yBottom, it.y);
    r.yTop = std::max(r.yTop, it.y + it.cy);
    r.items.push_back(it);
  }
  for (ROW &r : rows)
    std::stable_sort(r.items.begin(), r.items.end(),
                     [](const ITEM &a, const ITEM &b) { return a.x < b.x; });
  return rows;
}

// The frame a row stands in (the first that holds its first control's
// middle), or -1.
int FrameOf(const ROW &r, const std::vector<BOX> &frames) {
  if (r.items.empty())
    return -1;
  const ITEM &it = r.items.front();
  double mx = it.x + it.cx / 2.0, my = it.y + it.cy / 2.0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const BOX &b = frames[i];
    if (mx >= b.x && mx <= b.x + b.cx && my >= b.y && my <= b.y + b.cy)
      return (int)i;
  }
  return -1;
}

// ---- the page's title ---------------------------------------------------------
// The status line of the notebook page the dialog is, else its own title.
std::string TitleOf(HWND hwndDlg) {
  HWND hwndNB = WinQueryWindow(hwndDlg, QW_PARENT);
  for (const NBPAGEREF &page : NotebookPages(hwndNB)) {
    if (page.hwndPage != hwndDlg)
      continue;
    CHAR raw[256], utf8[1024];
    BOOKTEXT bt = {raw, sizeof raw};
    raw[0] = '\0';
    WinSendMsg(hwndNB, BKM_QUERYSTATUSLINETEXT, MPFROMLONG(page.ulPageId), MPFROMP(&bt));
    WinCpTranslateString(WinQueryAnchorBlock(hwndDlg), CP_WINTEXT, raw, CP_UTF8, sizeof utf8, utf8);
    return Trimmed(utf8);
  }
  return Trimmed(TextOf(hwndDlg));
}

// ---- numbers ------------------------------------------------------------------
// Whether a text is a number ("4096", "-3", "32.56"), and its value.
BOOL IsNumber(const std::string &s, double *pd) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+'))
    ++i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    ++digits;
  if (i < s.size() && s[i] == '.' && digits > 0) {
    size_t after = 0;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      ++after;
    if (after == 0)
      return FALSE;
  }
  if (digits == 0 || i != s.size())
    return FALSE;
  *pd = strtod(s.c_str(), nullptr);
  return TRUE;
}

// A cell's value: a number where it is one and the cell holds numbers,
// else its text.
void AddCell(HJSON h, PCSZ pszKey, const std::string &text, BOOL fNumbers = TRUE) {
  double d;
  if (fNumbers && IsNumber(text, &d))
    JsonAddNumber(h, pszKey, d);
  else
    JsonAddString(h, pszKey, text.c_str());
}

// A field's value with the word that names its unit, taken from the text
// itself ("24040948 KB", "1 s") where no static text follows it. A field
// that holds a name or a version ("12.10") is left-aligned: its text is
// its value, whatever it looks like.
void AddValue(HJSON h, const ITEM &field, const std::string &unit) {
  const std::string &text = field.text;
  if (!(field.flStyle & (ES_CENTER | ES_RIGHT))) {
    JsonAddString(h, "value", text.c_str());
    if (!unit.empty())
      JsonAddString(h, "unit", unit.c_str());
    return;
  }
  double d;
  size_t blank = text.find(' ');
  if (unit.empty() && blank != std::string::npos &&
      text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", blank + 1) ==
          std::string::npos &&
      blank + 1 < text.size() && IsNumber(text.substr(0, blank), &d)) {
    JsonAddNumber(h, "value", d);
    JsonAddString(h, "unit", text.c_str() + blank + 1);
    return;
  }
  AddCell(h, "value", text);
  if (!unit.empty())
    JsonAddString(h, "unit", unit.c_str());
}

// ---- form pages -----------------------------------------------------------------
std::string FormText(const std::vector<ROW> &rows, const std::vector<BOX> &frames) {
  std::string out;
  int iFrame = -2;
  for (const ROW &r : rows) {
    std::string line;
    for (const ITEM &it : r.items)
      if (!it.text.empty())
        line += (line.empty() ? "" : " ") + it.text;
    if (line.empty())
      continue;
    int f = FrameOf(r, frames);
    if (iFrame != -2 && f != iFrame)
      out += "\n";
    iFrame = f;
    out += line + "\n";
  }
  return out;
}

// A row: its label (the static text that starts it, its colon left off),
// each value field with the static text after it as its unit.
HJSON FormField(const ROW &r) {
  HJSON hField = JsonCreate(JSON_OBJECT);
  size_t i = 0;
  std::string label;
  if (i < r.items.size() && !r.items[i].fValue) {
    label = r.items[i++].text;
    if (!label.empty() && label.back() == ':')
      label.pop_back();
  }
  JsonAddString(hField, "label", label.c_str());
  std::vector<std::pair<ITEM, std::string>> values; // field, unit
  std::string rest;
  for (; i < r.items.size(); ++i) {
    const ITEM &it = r.items[i];
    if (!it.fValue) {
      rest += (rest.empty() ? "" : " ") + it.text;
      continue;
    }
    std::string unit;
    if (i + 1 < r.items.size() && !r.items[i + 1].fValue)
      unit = r.items[++i].text;
    values.push_back({it, unit});
  }
  if (values.size() == 1) {
    AddValue(hField, values[0].first, values[0].second);
  } else if (!values.empty()) {
    HJSON hList = JsonCreate(JSON_ARRAY);
    for (const auto &v : values) {
      HJSON hValue = JsonCreate(JSON_OBJECT);
      AddValue(hValue, v.first, v.second);
      JsonAddValue(hList, nullptr, hValue);
    }
    JsonAddValue(hField, "values", hList);
  } else if (!rest.empty()) {
    JsonAddString(hField, "text", rest.c_str());
  }
  return hField;
}

// ---- drive pages ----------------------------------------------------------------
typedef struct _GRID {
  std::vector<WORD> words;
  std::vector<COLUMN> columns;
  std::vector<std::vector<std::string>> cells; // row by row, column by column
} GRID;

// The heading's words: runs of text parted by two blanks or more, each
// where its first character's cell starts.
std::vector<WORD> HeadingWords(const ITEM &heading) {
  std::vector<WORD> words;
  const std::string &t = heading.shown;
  for (size_t i = 0; i < t.size();) {
    if (t[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < t.size() && !(t[j] == ' ' && (j + 1 >= t.size() || t[j + 1] == ' ')))
      ++j;
    WORD w;
    w.text = t.substr(i, j - i);
    w.x0 = heading.x + Chars(t.substr(0, i)) * HEADING_CELL;
    w.x1 = w.x0 + Chars(w.text) * HEADING_CELL;
    words.push_back(w);
    i = j;
  }
  return words;
}

GRID ReadGrid(const std::vector<ROW> &rows, size_t iHeading) {
  GRID g;
  ITEM heading = rows[iHeading].items.front();
  for (const ITEM &it : rows[iHeading].items)
    if (it.id == IDT_HEADING)
      heading = it;
  g.words = HeadingWords(heading);
  for (size_t r = iHeading + 1; r < rows.size(); ++r)
    for (const ITEM &it : rows[r].items) {
      auto c = std::find_if(g.columns.begin(), g.columns.end(),
                            [&](const COLUMN &col) { return std::abs(col.x - it.x) <= 1; });
      if (c == g.columns.end()) {
        COLUMN col;
        col.x = it.x;
        col.cx = it.cx;
        col.flAlign = it.flStyle & (DT_CENTER | DT_RIGHT);
        col.iWord = -1;
        col.cch = 0;
        g.columns.push_back(col);
      } else {
        c->cx = std::max(c->cx, it.cx);
      }
    }
  std::sort(g.columns.begin(), g.columns.end(),
            [](const COLUMN &a, const COLUMN &b) { return a.x < b.x; });
  // each column under the word it shares the most room with
  for (COLUMN &col : g.columns) {
    double best = 0;
    for (size_t w = 0; w < g.words.size(); ++w) {
      double overlap =
          std::min<double>(col.x + col.cx, g.words[w].x1) - std::max<double>(col.x, g.words[w].x0);
      if (overlap > best) {
        best = overlap;
        col.iWord = (int)w;
      }
    }
  }
  for (size_t r = iHeading + 1; r < rows.size(); ++r) {
    std::vector<std::string> line(g.columns.size());
    for (const ITEM &it : rows[r].items)
      for (size_t c = 0; c < g.columns.size(); ++c)
        if (std::abs(g.columns[c].x - it.x) <= 1)
          line[c] = it.text;
    g.cells.push_back(line);
  }
  for (size_t c = 0; c < g.columns.size(); ++c)
    for (const std::vector<std::string> &line : g.cells)
      g.columns[c].cch = std::max(g.columns[c].cch, Chars(line[c]));
  return g;
}

// The columns under one heading word: [first, last].
std::vector<std::pair<size_t, size_t>> Groups(const GRID &g) {
  std::vector<std::pair<size_t, size_t>> groups;
  for (size_t c = 0; c < g.columns.size(); ++c) {
    if (!groups.empty() && g.columns[c].iWord >= 0 &&
        g.columns[groups.back().first].iWord == g.columns[c].iWord)
      groups.back().second = c;
    else
      groups.push_back({c, c});
  }
  return groups;
}

bool IsEmptyLine(const std::vector<std::string> &line) {
  return std::all_of(line.begin(), line.end(), [](const std::string &s) { return s.empty(); });
}

std::string GridText(GRID g) {
  const size_t kGap = 2;
  std::vector<std::pair<size_t, size_t>> groups = Groups(g);
  // a word wider than its columns widens the last of them
  for (const auto &grp : groups) {
    int w = g.columns[grp.first].iWord;
    if (w < 0)
      continue;
    size_t have = (grp.second - grp.first) * kGap;
    for (size_t c = grp.first; c <= grp.second; ++c)
      have += g.columns[c].cch;
    size_t want = Chars(g.words[w].text);
    if (have < want)
      g.columns[grp.second].cch += want - have;
  }
  std::string out, heading;
  for (const auto &grp : groups) {
    size_t cch = (grp.second - grp.first) * kGap;
    bool fRight = true;
    for (size_t c = grp.first; c <= grp.second; ++c) {
      cch += g.columns[c].cch;
      fRight = fRight && (g.columns[c].flAlign & DT_RIGHT);
    }
    int w = g.columns[grp.first].iWord;
    heading += (heading.empty() ? "" : std::string(kGap, ' ')) +
               Padded(w >= 0 ? g.words[w].text : std::string(), cch, fRight ? DT_RIGHT : DT_LEFT);
  }
  out += WithoutTrailingBlanks(heading) + "\n";
  // empty rows between rows of text stand as one empty line
  size_t first = 0, last = g.cells.size();
  while (first < last && IsEmptyLine(g.cells[first]))
    ++first;
  while (last > first && IsEmptyLine(g.cells[last - 1]))
    --last;
  bool fGap = false;
  for (size_t r = first; r < last; ++r) {
    if (IsEmptyLine(g.cells[r])) {
      fGap = true;
      continue;
    }
    if (fGap)
      out += "\n";
    fGap = false;
    std::string line;
    for (size_t c = 0; c < g.columns.size(); ++c)
      line += (c ? std::string(kGap, ' ') : "") +
              Padded(g.cells[r][c], g.columns[c].cch, g.columns[c].flAlign);
    out += WithoutTrailingBlanks(line) + "\n";
  }
  return out;
}

// The names of the columns: the heading's words, one that stands over
// several columns parted at its " / " ("Drive / Label").
std::vector<std::string> ColumnNames(const GRID &g) {
  std::vector<std::string> names(g.columns.size());
  for (const auto &grp : Groups(g)) {
    size_t n = grp.second - grp.first + 1;
    int w = g.columns[grp.first].iWord;
    std::vector<std::string> parts;
    if (w >= 0) {
      std::string t = g.words[w].text;
      for (size_t at; n > 1 && (at = t.find(" / ")) != std::string::npos; t = t.substr(at + 3))
        parts.push_back(t.substr(0, at));
      parts.push_back(t);
    }
    for (size_t k = 0; k < n; ++k) {
      std::string name = k < parts.size() && parts.size() == n ? parts[k]
                         : w >= 0 && k == 0                    ? g.words[w].text
                                                               : std::string();
      if (name.empty())
        name = "column " + std::to_string(grp.first + k + 1);
      names[grp.first + k] = name;
    }
  }
  return names;
}

// The columns of the drive grids that hold names, whatever they look like
// (a label may be "2024"): their cells are texts. The others hold numbers.
const char *const kTextColumns[] = {"Drive", "Label", "FSD", "Remote Name"};

BOOL IsTextColumn(const std::string &name) {
  for (const char *t : kTextColumns)
    if (name == t)
      return TRUE;
  return FALSE;
}

// A row that is no drive's has no text in its first column: a row that
// sums the others has a label ending in a colon ("Total:"), one that says
// how many drives are not shown ("+3 not shown") a count.
int SummaryLabel(const std::vector<std::string> &line) {
  if (line.empty() || !line[0].empty())
    return -1;
  for (size_t c = 1; c < line.size(); ++c)
    if (!line[c].empty() && line[c].back() == ':')
      return (int)c;
  return -1;
}

// How many drives a row says are not shown ("+3 not shown"), or -1.
long NotShown(const std::vector<std::string> &line) {
  if (line.empty() || !line[0].empty())
    return -1;
  for (size_t c = 1; c < line.size(); ++c) {
    const std::string &t = line[c];
    const char *p = t.c_str();
    char *e = nullptr;
    if (t.size() > 1 && t[0] == '+') {
      long n = strtol(p + 1, &e, 10);
      if (e != p + 1 && strcmp(e, NOT_SHOWN) == 0)
        return n;
    }
  }
  return -1;
}

void GridJson(HJSON hPage, const GRID &g) {
  std::vector<std::string> names = ColumnNames(g);
  HJSON hColumns = JsonCreate(JSON_ARRAY);
  for (const std::string &n : names)
    JsonAddString(hColumns, nullptr, n.c_str());
  JsonAddValue(hPage, "columns", hColumns);
  HJSON hDrives = JsonCreate(JSON_ARRAY), hTotals = JsonCreate(JSON_ARRAY);
  BOOL fTotals = FALSE;
  long cNotShown = 0;
  for (const std::vector<std::string> &line : g.cells) {
    if (IsEmptyLine(line))
      continue;
    if (long n = NotShown(line); n >= 0) {
      cNotShown += n;
      continue;
    }
    int iLabel = SummaryLabel(line);
    HJSON hRow = JsonCreate(JSON_OBJECT);
    for (size_t c = 0; c < line.size(); ++c) {
      if ((int)c == iLabel)
        JsonAddString(hRow, "label", line[c].substr(0, line[c].size() - 1).c_str());
      else if (!line[c].empty())
        AddCell(hRow, names[c].c_str(), line[c], !IsTextColumn(names[c]));
      else if (iLabel < 0 && IsTextColumn(names[c]))
        JsonAddString(hRow, names[c].c_str(), "");
      else if (iLabel < 0)
        JsonAddNull(hRow, names[c].c_str()); // a drive that gave no figure
    }
    JsonAddValue(iLabel < 0 ? hDrives : hTotals, nullptr, hRow);
    fTotals = fTotals || iLabel >= 0;
  }
  JsonAddValue(hPage, "drives", hDrives);
  if (cNotShown > 0)
    JsonAddNumber(hPage, "not_shown", (double)cNotShown);
  if (fTotals)
    JsonAddValue(hPage, "totals", hTotals);
  else
    JsonDestroy(hTotals);
}

// The row of the drive grid's heading, or -1 on a form page.
int HeadingRow(const std::vector<ROW> &rows) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (const ITEM &it : rows[r].items)
      if (it.id == IDT_HEADING && !it.fValue)
        return (int)r;
  return -1;
}

} // namespace

std::vector<NBPAGEREF> NotebookPages(HWND hwndNB) {
  std::vector<NBPAGEREF> pages;
  for (ULONG id = LONGFROMMR(
           WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, 0)));
       id; id = LONGFROMMR(
               WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, 0))))
    pages.push_back(
        {id, HWNDFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID))});
  return pages;
}

std::string PageText(HWND hwndDlg) {
  std::vector<ITEM> items;
  std::vector<BOX> frames;
  ReadControls(hwndDlg, &items, &frames);
  std::vector<ROW> rows = Rows(items);
  std::string out = TitleOf(hwndDlg) + "\n\n";
  int iHeading = HeadingRow(rows);
  if (iHeading < 0)
    return out + FormText(rows, frames);
  return out + GridText(ReadGrid(rows, (size_t)iHeading));
}

HJSON PageJson(HWND hwndDlg, ULONG ulPage) {
  std::vector<ITEM> items;
  std::vector<BOX> frames;
  ReadControls(hwndDlg, &items, &frames);
  std::vector<ROW> rows = Rows(items);
  HJSON hPage = JsonCreate(JSON_OBJECT);
  JsonAddNumber(hPage, "page", ulPage);
  JsonAddString(hPage, "title", TitleOf(hwndDlg).c_str());
  int iHeading = HeadingRow(rows);
  if (iHeading >= 0) {
    GridJson(hPage, ReadGrid(rows, (size_t)iHeading));
    return hPage;
  }
  HJSON hFields = JsonCreate(JSON_ARRAY);
  for (const ROW &r : rows)
    if (std::any_of(r.items.begin(), r.items.end(),
                    [](const ITEM &it) { return !it.text.empty(); }))
      JsonAddValue(hFields, nullptr, FormField(r));
  JsonAddValue(hPage, "fields", hFields);
  return hPage;
}

BOOL CopyPage(HWND hwndDlg) {
  std::string text = PageText(hwndDlg);
  HAB hab = WinQueryAnchorBlock(hwndDlg);
  if (!WinOpenClipbrd(hab))
    return FALSE;
  WinEmptyClipbrd(hab);
  BOOL fDone = WinSetClipbrdData(hab, (LHANDLE)text.c_str(), CF_TEXT, CFI_POINTER);
  WinCloseClipbrd(hab);
  return fDone;
}
