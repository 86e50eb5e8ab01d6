#pragma once
// Owners for libimagequant's objects, each freed with its own call.
#include <libimagequant.h>

#include <memory>

namespace drowsmere::picture::liq {

struct AttrFree { void operator()(liq_attr* p) const { liq_attr_destroy(p); } };
struct ImageFree { void operator()(liq_image* p) const { liq_image_destroy(p); } };
struct ResultFree { void operator()(liq_result* p) const { liq_result_destroy(p); } };

using Attr = std::unique_ptr<liq_attr, AttrFree>;
using Image = std::unique_ptr<liq_image, ImageFree>;
using Result = std::unique_ptr<liq_result, ResultFree>;

}  // namespace drowsmere::picture::liq
