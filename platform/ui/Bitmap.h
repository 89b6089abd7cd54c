// Bitmaps over QImage, with the classic pixel formats, transparency and a canvas of their own;
// the process's table of named bitmap resources; image lists.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/Persistent.h"
#include "platform/core/Types.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PainterCanvas.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QImage;

namespace platform {

enum class TPixelFormat { pfDevice, pf1bit, pf24bit, pf32bit };
enum class TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TPersistent, private TPaintSurface {
    KOVI_CLASS(TBitmap, TPersistent)

public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void Assign(const TBitmap& other);
    void Assign(const TPersistent* source) override;

    int Width() const;
    int Height() const;
    bool Empty() const;
    // Resizing keeps the picture at the top left; new pixels are white.
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return format_; }
    // Converting to pf1bit keeps white pixels white and makes every other pixel black.
    void SetPixelFormat(TPixelFormat format);
    bool Monochrome() const { return format_ == TPixelFormat::pf1bit; }
    void SetMonochrome(bool mono) {
        SetPixelFormat(mono ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
    }

    // Outside the bitmap a read gives clNone and a write does nothing.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    // The bytes of row y in the classic layouts: pf24bit blue, green, red; pf32bit blue, green,
    // red, unused; pf1bit one bit a pixel, the leftmost the highest. Null outside the bitmap.
    // Writing through a scan line raises no change: set Modified when the picture is done.
    Byte* ScanLine(int y);
    const Byte* ScanLine(int y) const;

    // Set by every change; setting it raises OnChange, clearing it only clears it.
    bool Modified() const { return modified_; }
    void SetModified(bool v);

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }
    // In tmAuto the colour of the bottom-left pixel; in tmFixed the colour set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }

    TCanvas& Canvas();

    // Loads a bitmap resource the module registered; raises EResNotFound when there is none.
    void LoadFromResourceName(const String& name);
    // BMP, PNG and the other formats Qt reads; raises EInOutError when the file is unreadable.
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName) const;

    const QImage& Image() const { return *image_; }
    void SetImage(const QImage& image);

    TNotifyEvent OnChange;

private:
    QImage& BeginPaint() override;
    void EndPaint() override;
    TRect SurfaceBounds() const override { return Rect(0, 0, Width(), Height()); }

    void Changed();

    std::unique_ptr<QImage> image_;
    std::unique_ptr<QImage> painting_; // the colour copy a monochrome bitmap is painted on
    TPixelFormat format_ = TPixelFormat::pf24bit;
    bool transparent_ = false;
    TTransparentMode transparentMode_ = TTransparentMode::tmAuto;
    TColor transparentColor_ = clDefault;
    bool modified_ = false;
    std::unique_ptr<TPainterCanvas> canvas_;
};

KOVI_DECLARE_EXCEPTION(EResNotFound, Exception);

// The named bitmap resources of the process. A module registers its bitmaps when it loads;
// names are compared ignoring case, as resource names are.
void RegisterBitmapResource(const String& name, const QImage& image);
// Encoded data (BMP, PNG, ...); raises EInvalidGraphic when it cannot be read.
void RegisterBitmapResource(const String& name, std::span<const Byte> encoded);
// A resource painted when it is first looked up: Paint fills the bitmap whose picture becomes
// the resource. A module registers its pictures so, and loading it builds none of them.
void RegisterBitmapResource(const String& name, std::function<void(TBitmap&)> paint);
void UnregisterBitmapResource(const String& name);
bool FindBitmapResource(const String& name, QImage& image);

KOVI_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

// A list of images of one size, drawn by index.
class TImageList {
public:
    TImageList(int width = 16, int height = 16) : width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }

    // Adds every image cell of the bitmap (its width may hold several); returns the first index.
    int Add(const TBitmap& bitmap);
    // As Add, with the pixels of the mask colour transparent.
    int AddMasked(const TBitmap& bitmap, TColor maskColor);
    void Delete(int index);
    void Clear() { images_.clear(); }
    void GetBitmap(int index, TBitmap& bitmap) const;
    // Disabled images are drawn greyed.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

private:
    struct TEntry {
        std::shared_ptr<const QImage> Image;
        std::optional<TColor> Mask;
    };
    const TEntry& At(int index) const;

    int width_;
    int height_;
    std::vector<TEntry> images_;
};

} // namespace platform
