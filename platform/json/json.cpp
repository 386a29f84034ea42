// JSON documents on Qt Core's QJsonDocument.
#include "json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstring>
#include <map>
#include <variant>

namespace {

using VALUE = std::variant<QJsonObject, QJsonArray>;
std::map<HJSON, VALUE> g_values;
// Handles only count up, so one that was destroyed or moved into another value is not found again
// instead of naming a newer value.
HJSON g_hNext = 0x40000;

VALUE *Find(HJSON h) {
  auto it = g_values.find(h);
  return it == g_values.end() ? nullptr : &it->second;
}

// Puts v into the object (under pszKey) or the array (pszKey NULL) of h.
BOOL Add(HJSON h, PCSZ pszKey, const QJsonValue &v) {
  VALUE *p = Find(h);
  if (!p)
    return FALSE;
  if (QJsonObject *o = std::get_if<QJsonObject>(p)) {
    if (!pszKey)
      return FALSE;
    o->insert(QString::fromUtf8(pszKey), v);
    return TRUE;
  }
  if (pszKey)
    return FALSE;
  // The variant has just two alternatives and objects have returned above, so this get cannot
  // throw.
  std::get<QJsonArray>(*p).append(v);
  return TRUE;
}

} // namespace

HJSON JsonCreate(ULONG ulKind) {
  if (ulKind != JSON_OBJECT && ulKind != JSON_ARRAY)
    return NULLHANDLE;
  HJSON h = g_hNext++;
  if (ulKind == JSON_OBJECT)
    g_values[h] = QJsonObject();
  else
    g_values[h] = QJsonArray();
  return h;
}

BOOL JsonAddString(HJSON h, PCSZ pszKey, PCSZ pszText) {
  if (!pszText)
    return FALSE;
  return Add(h, pszKey, QJsonValue(QString::fromUtf8(pszText)));
}

BOOL JsonAddNumber(HJSON h, PCSZ pszKey, double value) {
  // JSON has no infinity or NaN; Qt writes such a number as null.
  return Add(h, pszKey, QJsonValue(value));
}

BOOL JsonAddNull(HJSON h, PCSZ pszKey) {
  return Add(h, pszKey, QJsonValue(QJsonValue::Null));
}

BOOL JsonAddValue(HJSON h, PCSZ pszKey, HJSON hValue) {
  VALUE *pv = Find(hValue);
  // Adding a value to itself would insert a copy and then erase h below, losing the whole
  // document.
  if (!pv || hValue == h)
    return FALSE;
  QJsonValue v = std::holds_alternative<QJsonObject>(*pv) ? QJsonValue(std::get<QJsonObject>(*pv))
                                                          : QJsonValue(std::get<QJsonArray>(*pv));
  // If this fails, for example on a key given for an array, hValue stays a valid handle that the
  // caller must still destroy.
  if (!Add(h, pszKey, v))
    return FALSE;
  g_values.erase(hValue);
  return TRUE;
}

ULONG JsonWrite(HJSON h, PCH pchBuf, ULONG cbBuf) {
  VALUE *p = Find(h);
  // Even an empty object yields some text, so 0 means an unknown handle.
  if (!p)
    return 0;
  QJsonDocument doc = std::holds_alternative<QJsonObject>(*p)
                          ? QJsonDocument(std::get<QJsonObject>(*p))
                          : QJsonDocument(std::get<QJsonArray>(*p));
  QByteArray text = doc.toJson(QJsonDocument::Indented);
  ULONG cb = (ULONG)text.size();
  // Strictly more, to leave room for the zero: a 10-byte text needs cbBuf 11.
  if (pchBuf && cbBuf > cb) {
    memcpy(pchBuf, text.constData(), cb);
    pchBuf[cb] = '\0';
  }
  return cb;
}

BOOL JsonDestroy(HJSON h) {
  // FALSE also for a handle that JsonAddValue has already taken over.
  return g_values.erase(h) ? TRUE : FALSE;
}
