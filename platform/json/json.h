// Writing one JSON document: values are gathered into objects and arrays,
// then the whole document is written out as UTF-8 text.
//
//   HJSON hDoc = JsonCreate(JSON_OBJECT);
//   JsonAddString(hDoc, "name", "example");
//   HJSON hList = JsonCreate(JSON_ARRAY);
//   JsonAddNumber(hList, NULL, 4096);
//   JsonAddValue(hDoc, "sizes", hList);        // hList now belongs to hDoc
//   ULONG cb = JsonWrite(hDoc, NULL, 0);        // the length, to size a buffer
//   JsonWrite(hDoc, pchBuf, cb + 1);
//   JsonDestroy(hDoc);
#pragma once

#include "os2def.h"

typedef LHANDLE HJSON;

#define JSON_OBJECT 1
#define JSON_ARRAY 2

// A new, empty object or array; NULLHANDLE for any other kind.
HJSON JsonCreate(ULONG ulKind);

// Adds a value to an object under pszKey (later values of one key replace
// earlier ones; the document lists an object's keys in sorted order), or
// to the end of an array (pszKey NULL). Texts are UTF-8.
BOOL JsonAddString(HJSON h, PCSZ pszKey, PCSZ pszText);
BOOL JsonAddNumber(HJSON h, PCSZ pszKey, double value);
BOOL JsonAddNull(HJSON h, PCSZ pszKey);
// Adds an object or array made with JsonCreate, which then belongs to h:
// it is no longer a handle of its own.
BOOL JsonAddValue(HJSON h, PCSZ pszKey, HJSON hValue);

// The document of h as indented UTF-8 text with a final line feed: its
// length in bytes; pchBuf receives it, zero-terminated, when cbBuf is more
// than that length (otherwise nothing is written).
ULONG JsonWrite(HJSON h, PCH pchBuf, ULONG cbBuf);

BOOL JsonDestroy(HJSON h);
