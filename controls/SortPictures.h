// The sort marks a data grid's title shows on the column the rows are sorted by: image 0 for an
// ascending order, image 1 for a descending one, 8 x 8 pixels each.
#pragma once

namespace platform {
class TImageList;
}

namespace kovi {

inline constexpr int AscendingSortImage = 0;
inline constexpr int DescendingSortImage = 1;

// Adds the two marks to Images, whose images must be 8 x 8 pixels.
void AddSortPictures(platform::TImageList& images);

} // namespace kovi
