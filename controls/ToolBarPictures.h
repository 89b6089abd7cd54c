// The pictures of the document forms' tool buttons and menu items, 18 x 18 pixels each. The base
// document form's image list holds the document pictures at the indexes below; the single-table
// form appends its calculator and colour-filter pictures after them.
#pragma once

namespace platform {
class TImageList;
}

namespace kovi {

inline constexpr int AddToolImage = 0;
inline constexpr int QueryToolImage = 1;
inline constexpr int EditToolImage = 2;
inline constexpr int DeleteToolImage = 3;
inline constexpr int PrintToolImage = 4;
inline constexpr int FirstToolImage = 5;
inline constexpr int PriorToolImage = 6;
inline constexpr int NextToolImage = 7;
inline constexpr int LastToolImage = 8;
inline constexpr int RefreshToolImage = 9;
inline constexpr int SaveToolImage = 10;
inline constexpr int CancelToolImage = 11;
inline constexpr int ConfirmToolImage = 12;
inline constexpr int UnConfirmToolImage = 13;
inline constexpr int InvalidToolImage = 14;
inline constexpr int FlowToolImage = 15;
inline constexpr int AttachToolImage = 16;
// The attachment button of a document that has attachments.
inline constexpr int AttachedToolImage = 17;
inline constexpr int SignOffToolImage = 18;
inline constexpr int DocumentToolImageCount = 19;

// The single-table form's pictures, counted from where they were appended.
inline constexpr int CalculatorToolImageOffset = 0;
inline constexpr int ColorFilterToolImageOffset = 1;

// Adds the document pictures to Images in index order. Raises EInvalidGraphic unless the images
// of Images are 18 x 18 pixels.
void AddDocumentToolPictures(platform::TImageList& images);
// Adds the single-table form's two pictures; returns the index of the first.
int AddSingleFormToolPictures(platform::TImageList& images);

} // namespace kovi
