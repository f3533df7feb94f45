#pragma once

#include <string_view>

namespace mrv {

// The sysop's minimum sizes for single pictures (MinGifWidth, MinGifHeight,
// MinGifColors, MinPcxWidth, MinPcxHeight; 0 accepts everything), tested on
// the descriptions the picture readers make. A number the text does not
// hold (an empty description) counts as 0.

// True unless the "(WxHxC)" text is at least as wide, as high and as
// colourful as the minimums ask.
bool GifTooLow(std::string_view description);
// True unless the "CLASS (WxH)" text is at least as wide and as high.
bool PcxTooLow(std::string_view description);

}  // namespace mrv
