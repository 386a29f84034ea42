// Writing JSON documents: what is added comes out, in valid JSON, for any
// text; handles are checked.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "json.h"

namespace {

// The first call has no buffer and only asks for the length. The second fills one that is a byte
// longer, and the last resize drops what is left over.
std::string Written(HJSON h) {
  std::string out(JsonWrite(h, nullptr, 0) + 1, '\0');
  out.resize(JsonWrite(h, out.data(), (ULONG)out.size()));
  return out;
}

QJsonObject Parsed(const std::string &text) {
  QJsonParseError err;
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &err);
  // ASSERT macros work only in functions that return void. After a parse error the returned object
  // is empty, so the caller's lookups fail too.
  EXPECT_EQ(err.error, QJsonParseError::NoError) << text;
  return doc.object();
}

} // namespace

TEST(Json, ObjectsArraysTextsNumbersAndNulls) {
  HJSON hDoc = JsonCreate(JSON_OBJECT);
  ASSERT_NE(hDoc, NULLHANDLE);
  EXPECT_TRUE(JsonAddString(hDoc, "name", "tolvane"));
  // This value is above 4294967295, so a cut to 32 bits would show.
  EXPECT_TRUE(JsonAddNumber(hDoc, "size", 8264215084.0));
  EXPECT_TRUE(JsonAddNumber(hDoc, "minutes", 1249.47));
  EXPECT_TRUE(JsonAddNull(hDoc, "nothing"));
  HJSON hList = JsonCreate(JSON_ARRAY);
  EXPECT_TRUE(JsonAddNumber(hList, nullptr, 4096));
  EXPECT_TRUE(JsonAddString(hList, nullptr, "VIO"));
  HJSON hInner = JsonCreate(JSON_OBJECT);
  EXPECT_TRUE(JsonAddString(hInner, "label", "Total"));
  // A container that was added belongs to its parent, so destroying hDoc below is enough for all
  // three.
  EXPECT_TRUE(JsonAddValue(hList, nullptr, hInner));
  EXPECT_TRUE(JsonAddValue(hDoc, "list", hList));
  // The raw text is searched as well as parsed, because 8.264215084e9 would parse to an equal
  // number.
  std::string text = Written(hDoc);
  EXPECT_EQ(text.back(), '\n');
  // integers are written as integers, fractions as they were given
  EXPECT_NE(text.find("8264215084"), std::string::npos) << text;
  EXPECT_NE(text.find("1249.47"), std::string::npos) << text;
  QJsonObject o = Parsed(text);
  EXPECT_EQ(o["name"], QJsonValue("tolvane"));
  EXPECT_EQ(o["size"], QJsonValue(8264215084.0));
  EXPECT_TRUE(o["nothing"].isNull());
  QJsonArray list = o["list"].toArray();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0], QJsonValue(4096));
  EXPECT_EQ(list[1], QJsonValue("VIO"));
  EXPECT_EQ(list[2].toObject()["label"], QJsonValue("Total"));
  EXPECT_TRUE(JsonDestroy(hDoc));
  // what was added into it went with it
  EXPECT_FALSE(JsonDestroy(hList));
  EXPECT_FALSE(JsonDestroy(hInner));
}

// Any text comes out as valid JSON: quotes, backslashes, control
// characters, and characters beyond ASCII.
TEST(Json, EveryTextIsWrittenAsValidJson) {
  const char *const texts[] = {"\"quoted\" \\ back", "line\nfeed\ttab\r\x01\x1f", "M\xc3\xbcller",
                               "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x92\xbe", ""};
  for (const char *t : texts) {
    SCOPED_TRACE(t);
    HJSON h = JsonCreate(JSON_OBJECT);
    ASSERT_TRUE(JsonAddString(h, "text", t));
    EXPECT_EQ(Parsed(Written(h))["text"].toString(), QString::fromUtf8(t));
    JsonDestroy(h);
  }
}

TEST(Json, KeysGoWithObjectsOnlyAndHandlesAreChecked) {
  HJSON hObj = JsonCreate(JSON_OBJECT), hArr = JsonCreate(JSON_ARRAY);
  EXPECT_FALSE(JsonAddString(hObj, nullptr, "no key"));
  EXPECT_FALSE(JsonAddString(hArr, "key", "in an array"));
  EXPECT_FALSE(JsonAddString(hObj, "text", nullptr));
  // An object that held itself could never be written to an end.
  EXPECT_FALSE(JsonAddValue(hObj, "self", hObj));
  EXPECT_EQ(JsonCreate(3), NULLHANDLE);
  // This number did not come from JsonCreate: adding to it fails, and writing it gives length 0.
  EXPECT_FALSE(JsonAddNumber((HJSON)12345, "x", 1));
  EXPECT_EQ(JsonWrite((HJSON)12345, nullptr, 0), 0u);
  // a buffer too small gets nothing
  JsonAddString(hObj, "a", "b");
  char small[4] = "old";
  // The result is the length needed, not the bytes stored. Even {"a":"b"} takes 9 characters, so 4
  // bytes cannot hold it.
  EXPECT_GT(JsonWrite(hObj, small, sizeof small), 4u);
  EXPECT_STREQ(small, "old");
  // The refused calls above left both handles valid, so each is still destroyed on its own.
  EXPECT_TRUE(JsonDestroy(hObj));
  EXPECT_TRUE(JsonDestroy(hArr));
}
