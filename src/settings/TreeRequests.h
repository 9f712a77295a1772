#pragma once
// What the item and place editors share: the row a func names, read with FuncInput; SaveRows gives
// their constraints named in plain words.

#include "request/FuncInput.h"
#include "request/RequestFrame.h"
#include "request/SaveRows.h"

namespace corvane {

// The first child element of the func's `in`.
XmlNode requestRow(const FuncCall& call);

}  // namespace corvane
