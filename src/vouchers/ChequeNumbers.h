#pragma once
// Cheque numbers as they are stored and compared: one number is one cheque, whatever blanks the
// clerk typed around it.

#include <string>
#include <string_view>

namespace corvane {

// The cheque (or bill) number `text` with the blanks around it taken off (spaces, tabs and
// ideographic spaces U+3000): the form every save stores, the cheque book is handed and every
// comparison of cheque numbers uses. An empty or all-blank text answers "". Raises the business
// error "Z7.Corvane.0796" when what is left holds a control character (a tab or line break
// within it, or any other C0 or C1 control), "Z7.Corvane.0797" naming the number when it holds
// a full-width letter, digit or sign (U+FF01 to U+FF5E).
std::string normalisedChequeNumber(std::string_view text);

}  // namespace corvane
