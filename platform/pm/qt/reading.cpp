// How a dialog reads: the texts that label its entry fields, and the
// texts that stand in a table under a heading. Everything is read from the
// controls' rectangles (PM pixels, lower left origin) and texts.
//
// A field's prompt is the nearest text to its left on its row, else the
// text right above it. A text that follows a field closely on its row
// ("seconds" after a delay, "wide" after a length) qualifies that field
// and prompts none: in "Size: [800] wide [600] high" the second length is
// the height, prompted by "Size:". A text that ends
// with a colon is always a prompt. A prompt stands before the first field
// of its row; a field right after another one, with no text between, is
// prompted from above.
#include "reading.h"

#include <QFontMetricsF>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "text.h"
#include "textfit.h"
#include "units.h"

namespace {

const double kTol = 1.0; // pixels two edges may differ by and still line up

struct Item {
  const PMWND *pw;
  double l, r, b, t; // left, right, bottom and top edges
  double Mid() const { return (b + t) / 2; }
};

Item ItemOf(const PMWND *pw) {
  return Item{pw, (double)pw->x, (double)(pw->x + pw->cx), (double)pw->y, (double)(pw->y + pw->cy)};
}

bool IsText(const PMWND *pw) {
  return pw->kind == PMK_STATIC && PmStaticKind(pw->flStyle) == SS_TEXT;
}

// Each one's middle lies within the other's height.
bool SameRow(const Item &a, const Item &b) {
  return (a.Mid() >= b.b && a.Mid() <= b.t) || (b.Mid() >= a.b && b.Mid() <= a.t);
}

bool EndsWithColon(const PMWND *pw) {
  return PmShownText(pw).endsWith(QLatin1Char(':'));
}

struct Word {
  QString text;
  double l, r;
};

// The words of a text as it is drawn, each with where it stands across
// the dialog: in character cells when the static lays its text out so.
std::vector<Word> WordsOf(const PMWND *ps, const QFont &font) {
  std::vector<Word> words;
  QFontMetricsF fm(font);
  QString t = PmDrawnText(ps);
  std::vector<PMWORD> parts;
  if (ps->cxCell > 0) {
    parts = PmCellWords(t, ps->cxCell);
  } else {
    double cx = fm.horizontalAdvance(t);
    double x = (ps->flStyle & DT_CENTER)  ? (ps->cx - cx) / 2
               : (ps->flStyle & DT_RIGHT) ? ps->cx - cx
                                          : 0;
    parts.push_back({x, t});
  }
  for (const PMWORD &part : parts) {
    const QString &s = part.word;
    for (qsizetype i = 0; i < s.size();) {
      if (s[i].isSpace()) {
        ++i;
        continue;
      }
      qsizetype j = i;
      while (j < s.size() && !s[j].isSpace())
        ++j;
      double l = ps->x + part.x + fm.horizontalAdvance(s.left(i));
      words.push_back({s.mid(i, j - i), l, l + fm.horizontalAdvance(s.mid(i, j - i))});
      i = j;
    }
  }
  return words;
}

bool HasLetterOrDigit(const QString &s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The heading's words over each column, or false when a column has none.
bool ColumnsFromHeading(const std::vector<Item> &heading, const std::vector<double> &l,
                        const std::vector<double> &r, const QFont &font, PMGRID *pg) {
  size_t n = l.size();
  std::vector<QStringList> words(n);
  for (const Item &h : heading) {
    QFont f = h.pw->w ? h.pw->w->font() : font;
    for (const Word &w : WordsOf(h.pw, f)) {
      // the column it overlaps most, else the nearest
      size_t best = 0;
      double bestScore = -1e9;
      for (size_t c = 0; c < n; ++c) {
        double overlap = std::min(w.r, r[c]) - std::max(w.l, l[c]);
        double score = overlap > 0 ? overlap : -std::abs((w.l + w.r) / 2 - (l[c] + r[c]) / 2) - 1e6;
        if (score > bestScore) {
          bestScore = score;
          best = c;
        }
      }
      words[best] << w.text;
    }
  }
  for (size_t c = 0; c < n; ++c) {
    // a word of no letters at either end joins two headings ("Name / Size")
    while (!words[c].isEmpty() && !HasLetterOrDigit(words[c].front()))
      words[c].removeFirst();
    while (!words[c].isEmpty() && !HasLetterOrDigit(words[c].back()))
      words[c].removeLast();
    if (words[c].isEmpty())
      return false;
    pg->columns.push_back(words[c].join(QLatin1Char(' ')));
  }
  return true;
}

// Rows of texts, top row first, each row's texts left to right. Texts of
// one row have the same bottom and top edges.
std::vector<std::vector<Item>> TextRows(const std::vector<Item> &texts) {
  std::vector<Item> sorted = texts;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Item &a, const Item &b) { return a.t != b.t ? a.t > b.t : a.b > b.b; });
  std::vector<std::vector<Item>> rows;
  for (const Item &it : sorted) {
    if (!rows.empty() && std::abs(rows.back()[0].t - it.t) <= kTol &&
        std::abs(rows.back()[0].b - it.b) <= kTol)
      rows.back().push_back(it);
    else
      rows.push_back({it});
  }
  for (auto &row : rows)
    std::stable_sort(row.begin(), row.end(),
                     [](const Item &a, const Item &b) { return a.l < b.l; });
  return rows;
}

bool SameLefts(const std::vector<Item> &a, const std::vector<Item> &b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i].l - b[i].l) > kTol)
      return false;
  return true;
}

// Whether a control other than a text lies between two rows, across x.
bool SomethingBetween(const std::vector<Item> &others, double below, double above, double l,
                      double r) {
  for (const Item &o : others)
    if (o.Mid() > below && o.Mid() < above && o.l < r && o.r > l)
      return true;
  return false;
}

void FindGrids(const std::vector<Item> &texts, const std::vector<Item> &others, const QFont &font,
               int cyParent, PMREADING *pr) {
  std::vector<std::vector<Item>> rows = TextRows(texts);
  for (size_t i = 1; i < rows.size();) {
    // a run of rows of the same columns, below the row at i - 1
    size_t end = i;
    while (end < rows.size() && rows[end].size() >= 2 && SameLefts(rows[end], rows[i]) &&
           (end == i || !SomethingBetween(others, rows[end][0].Mid(), rows[end - 1][0].Mid(),
                                          rows[i].front().l, rows[i].back().r)))
      ++end;
    if (end - i < 2) {
      i = std::max(i + 1, end);
      continue;
    }
    const std::vector<Item> &heading = rows[i - 1];
    size_t n = rows[i].size();
    std::vector<double> l(n, 1e9), r(n, -1e9);
    for (size_t k = i; k < end; ++k)
      for (size_t c = 0; c < n; ++c) {
        l[c] = std::min(l[c], rows[k][c].l);
        r[c] = std::max(r[c], rows[k][c].r);
      }
    double gap = heading[0].b - rows[i][0].t;
    PMGRID g;
    if (gap >= -kTol && gap <= rows[i][0].t - rows[i][0].b &&
        !SomethingBetween(others, rows[i][0].Mid(), heading[0].Mid(), l.front(), r.back()) &&
        ColumnsFromHeading(heading, l, r, font, &g)) {
      for (const Item &h : heading)
        g.headings.push_back(h.pw->hwnd);
      for (size_t c = 0; c < n; ++c) {
        int top = cyParent - (int)std::lround(heading[0].t);
        g.rcColumns.push_back(QRect((int)std::lround(l[c]), top, (int)std::lround(r[c] - l[c]),
                                    (int)std::lround(heading[0].t - heading[0].b)));
      }
      for (size_t k = i; k < end; ++k) {
        std::vector<HWND> row;
        for (const Item &it : rows[k])
          row.push_back(it.pw->hwnd);
        g.rows.push_back(row);
      }
      pr->grids.push_back(g);
    }
    i = end;
  }
}

// Whether text t follows field f closely on its row, with nothing between:
// then it qualifies f. A text that ends with a colon qualifies nothing.
bool Qualifies(const Item &t, const Item &f, const std::vector<Item> &all, double maxGap) {
  if (!SameRow(t, f) || t.l < f.r - kTol || t.l - f.r > maxGap || EndsWithColon(t.pw))
    return false;
  for (const Item &o : all)
    if (o.pw != t.pw && o.pw != f.pw && SameRow(o, f) && o.l >= f.r - kTol && o.l < t.l)
      return false;
  return true;
}

void PairLabels(const std::vector<Item> &labels, const std::vector<Item> &fields,
                const std::vector<Item> &others, double maxGap, PMREADING *pr) {
  std::vector<Item> all = labels;
  all.insert(all.end(), fields.begin(), fields.end());
  all.insert(all.end(), others.begin(), others.end());
  auto qualifiesAnother = [&](const Item &t, const Item &f) {
    for (const Item &g : fields)
      if (g.pw != f.pw && Qualifies(t, g, all, maxGap))
        return true;
    return false;
  };
  for (const Item &f : fields) {
    const Item *prompt = nullptr, *qualifier = nullptr;
    // Going left along its row: the first text that qualifies no field. It
    // may stand beyond other fields, each with the text that qualifies it
    // after it ("Size: [800] wide [600] high"); a field without one
    // before it has a prompt of its own.
    std::vector<const Item *> left;
    for (const Item &o : all)
      if (o.pw != f.pw && SameRow(o, f) && (o.l + o.r) / 2 < f.l &&
          (o.pw->kind == PMK_ENTRY ||
           std::any_of(labels.begin(), labels.end(), [&](const Item &t) { return t.pw == o.pw; })))
        left.push_back(&o);
    std::stable_sort(left.begin(), left.end(),
                     [](const Item *a, const Item *b) { return a->r > b->r; });
    bool qualified = false;
    for (const Item *o : left) {
      if (o->pw->kind == PMK_ENTRY) {
        if (!qualified)
          break;
        qualified = false;
      } else if (qualifiesAnother(*o, f)) {
        qualified = true;
      } else {
        prompt = o;
        break;
      }
    }
    // else the nearest text right above it
    if (!prompt) {
      for (const Item &t : labels) {
        if (t.b < f.t - kTol || t.b - f.t > f.t - f.b || t.l >= f.r || t.r <= f.l)
          continue;
        if (!prompt || t.b < prompt->b)
          prompt = &t;
      }
      if (prompt && SomethingBetween(fields, f.Mid(), prompt->Mid(), f.l, f.r))
        prompt = nullptr;
    }
    for (const Item &t : labels)
      if (Qualifies(t, f, all, maxGap) && (!qualifier || t.l < qualifier->l))
        qualifier = &t;
    std::vector<HWND> &v = pr->labels[f.pw->hwnd];
    if (prompt)
      v.push_back(prompt->pw->hwnd);
    if (qualifier)
      v.push_back(qualifier->pw->hwnd);
  }
}

} // namespace

int PMREADING::GridOf(HWND hwnd) const {
  for (size_t i = 0; i < grids.size(); ++i) {
    const PMGRID &g = grids[i];
    if (std::find(g.headings.begin(), g.headings.end(), hwnd) != g.headings.end())
      return (int)i;
    for (const auto &row : g.rows)
      if (std::find(row.begin(), row.end(), hwnd) != row.end())
        return (int)i;
  }
  return -1;
}

QString PmShownText(const PMWND *pw) {
  QString t = pw->kind == PMK_STATIC ? PmDrawnText(pw) : PmMnemonicShown(PmText(pw->text));
  return t.trimmed();
}

// What the reading depends on: the controls' places, kinds, styles, texts
// and character cells, and the dialog's font.
static uint64_t ReadingKey(const PMWND *pd) {
  uint64_t h = 1469598103934665603ULL; // FNV-1a
  auto mix = [&h](const void *p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      h = (h ^ static_cast<const unsigned char *>(p)[i]) * 1099511628211ULL;
  };
  QString font = pd->w->font().key();
  mix(font.constData(), font.size() * sizeof(QChar));
  for (const PMWND *pc : PmChildren(pd->hwnd)) {
    LONG v[] = {
        (LONG)pc->hwnd,         pc->x,        pc->y, pc->cx, pc->cy, (LONG)pc->flStyle, pc->kind,
        (LONG)pc->fManagedPage, pc->w ? 1 : 0};
    mix(v, sizeof v);
    mix(&pc->cxCell, sizeof pc->cxCell);
    mix(pc->text.data(), pc->text.size() + 1);
  }
  return h;
}

static PMREADING ReadNow(const PMWND *pd);

// A screen reader asks a dialog's controls one by one, each of them about
// the whole dialog: the reading is kept while nothing it depends on changes.
PMREADING PmReadDialog(const PMWND *pd) {
  static std::map<HWND, std::pair<uint64_t, PMREADING>> kept;
  if (!pd || !pd->w)
    return PMREADING();
  uint64_t key = ReadingKey(pd);
  auto it = kept.find(pd->hwnd);
  if (it != kept.end() && it->second.first == key)
    return it->second.second;
  // the readings of dialogs that are gone go
  for (auto k = kept.begin(); k != kept.end();)
    k = PmFind(k->first) ? std::next(k) : kept.erase(k);
  PMREADING r = ReadNow(pd);
  kept[pd->hwnd] = {key, r};
  return r;
}

static PMREADING ReadNow(const PMWND *pd) {
  PMREADING r;
  std::vector<Item> texts, fields, others;
  for (const PMWND *pc : PmChildren(pd->hwnd)) {
    if (pc->fManagedPage)
      continue;
    if (IsText(pc))
      texts.push_back(ItemOf(pc));
    else if (pc->kind == PMK_ENTRY)
      fields.push_back(ItemOf(pc));
    else if (pc->kind != PMK_STATIC) // frames, icons and group boxes lie round or beside
      others.push_back(ItemOf(pc));
  }
  std::vector<Item> notTexts = fields;
  notTexts.insert(notTexts.end(), others.begin(), others.end());
  QFont font = pd->w->font();
  FindGrids(texts, notTexts, font, pd->w->height(), &r);
  // the texts of a table label no field; nor does a text without words
  std::vector<Item> labels;
  for (const Item &t : texts)
    if (r.GridOf(t.pw->hwnd) < 0 && !PmShownText(t.pw).isEmpty())
      labels.push_back(t);
  double ux, uy;
  PmDialogUnits(font, &ux, &uy);
  PairLabels(labels, fields, others, 10 * ux, &r);
  return r;
}

QString PmLabelledName(const PMREADING &r, HWND hwndField) {
  auto it = r.labels.find(hwndField);
  if (it == r.labels.end())
    return QString();
  QStringList parts;
  for (HWND h : it->second)
    if (const PMWND *pl = PmFind(h))
      parts << PmShownText(pl);
  return parts.join(QLatin1Char(' '));
}
