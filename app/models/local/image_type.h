#pragma once
// The image kinds a cover may show. Covers pass an ordered list of them and take the image of
// the first kind the item has.

enum class ImageType { primary,
                       backdrop,
                       thumb,
                       logo };
