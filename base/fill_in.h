#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace mrv {

// A text with its values put in: "%1" is the first value, "%2" the second,
// and so on to "%9", so that a translation may put them in another order.
// "%%" is one "%"; a "%" before anything else stays as it is.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace mrv
