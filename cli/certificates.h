// The certificate and Welch columns of classify, and the text of blocks and inverse rules that
// the certificate commands share.
#pragma once

#include <string>

#include <symdyn/ca.h>
#include <symdyn/uvector.h>

namespace symdyn::cli {

/// The cells of a block as digits (0-9, a-z) for at most 36 states, else their numbers joined
/// by ".".
std::string block_text(const uvector& cells, uint32_t k);

/// The witness of class `cls` of `ca`: the shortest orphan for class 0; the two ring
/// configurations "x/y" of the shortest collision for classes 1 and 2; "rule;width;offset" of
/// the inverse for class 3.
std::string witness_text(const CA& ca, int cls);

/// The classify columns after balanced: ",witness" for --witness, then
/// ",welch_left,welch_middle,welch_right,degree" for --welch (empty values for a rule that is
/// not onto), then ",neighbourhood,neighbourhood_offset" for --neighbourhood; in JSON the same
/// keys, a string witness and numbers or null.
std::string certificate_columns(const CA& ca, int cls, bool witness, bool welch, bool json,
                                bool neighbourhood = false);

}  // namespace symdyn::cli
