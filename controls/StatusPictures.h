// The document status pictures the module carries: "CONFIRM", "INVALID" and "NOGOOD" (a round
// stamp saying confirmed, invalid or no good), and their English forms "CONFIRM_ENG",
// "INVALID_ENG" and "NOGOOD_ENG"; 49 x 48 pixels, the bottom-left pixel's colour transparent.
// They are in the process's resource table while the module is loaded.
#pragma once

namespace kovi {

inline constexpr const char* ConfirmedPictureName = "CONFIRM";
inline constexpr const char* InvalidPictureName = "INVALID";
inline constexpr const char* NoGoodPictureName = "NOGOOD";
inline constexpr const char* ConfirmedEnglishPictureName = "CONFIRM_ENG";
inline constexpr const char* InvalidEnglishPictureName = "INVALID_ENG";
inline constexpr const char* NoGoodEnglishPictureName = "NOGOOD_ENG";

} // namespace kovi
