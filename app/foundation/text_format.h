#pragma once
// Texts of the language module that carry a value ("Alarm %d on", "Connecting to %s") are translated by
// people, so a text may hold a conversion nobody expected. Only the conversions the caller supplies values
// for are substituted, in order and only when the kinds match; any other '%' prints as it stands, so a
// stray "%s" or "%n" in a translation can never read or write past the arguments.
#include "mfc/cstring.h"

#include <initializer_list>
#include <variant>

using TextArg = std::variant<int, double, CString>;

// Conversions: d i u x X (int), f e g (double), s ls (text), each with optional flags, width and precision
// ("%5.1f", "%-8s"); "%%" is one '%'.
CString FormatText(const CString& format, std::initializer_list<TextArg> args);
