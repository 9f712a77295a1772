/*
 * Gives the editors the row a func names in its `in`.
 */
#include "settings/TreeRequests.h"

namespace corvane {

XmlNode requestRow(const FuncCall& call) { return call.func.child("in").firstChild(); }

}  // namespace corvane
