/*
 * Holds a picture as a QImage whose storage follows the bitmap's pixel format, and converts it
 * whenever a new size, format or picture arrives. Painting is bracketed by BeginPaint and
 * EndPaint, which give a monochrome bitmap a temporary colour image. Content changes made through
 * the methods end in Changed, which marks the bitmap modified and fires OnChange. Named pictures
 * live in one process-wide table keyed by upper-case name, and may be painted only when first
 * looked up. Image lists cut bitmaps into cells of equal size and use a temporary TBitmap to draw
 * them.
 */
#include "platform/ui/Bitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <map>

namespace platform {

KOVI_REGISTER_CLASS(TBitmap);
namespace {

QRgb ToQRgb(TColor color) {
    return ToQColor(color).rgb();
}

// Alpha is dropped, so the result can be compared with a colour from ColorToRGB, as
// TImageList::Draw does with its mask.
TColor FromQRgb(QRgb pixel) {
    return RGB(static_cast<Byte>(qRed(pixel)), static_cast<Byte>(qGreen(pixel)),
               static_cast<Byte>(qBlue(pixel)));
}

// Only pure white becomes 1; (254, 255, 255) already turns black. The test masks off the top byte,
// which holds alpha and not colour. A monochrome source comes out with the colour table set here,
// whatever its own was.
QImage ToMonochrome(const QImage& image) {
    QImage mono(image.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            mono.setPixel(x, y, (line[x] & 0xFFFFFF) == 0xFFFFFF ? 1 : 0);
    }
    return mono;
}

// A registered picture, or how to paint it until it is first looked up.
struct TBitmapResource {
    QImage Image;
    std::function<void(TBitmap&)> Paint;
};

// Built on the first call, so registrations made during static initialisation work in whatever
// order they run.
std::map<String, TBitmapResource>& Resources() {
    static std::map<String, TBitmapResource> resources;
    return resources;
}

// This decides the layout behind ScanLine: one bit, three bytes with blue first, or four bytes a
// pixel.
QImage::Format StorageFormat(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit:
        return QImage::Format_Mono;
    case TPixelFormat::pf24bit:
        return QImage::Format_BGR888;
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit:
        return QImage::Format_RGB32;
    }
    return QImage::Format_RGB32;
}

} // namespace

// Both pointers are set from here on and are used unchecked; a bitmap without a picture has a null
// QImage, not a null pointer.
TBitmap::TBitmap() : image_(std::make_unique<QImage>()), painting_(std::make_unique<QImage>()) {
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : TBitmap() {
    // Must precede SetSize, which chooses the storage by format_.
    format_ = format;
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const {
    return image_->width();
}

int TBitmap::Height() const {
    return image_->height();
}

bool TBitmap::Empty() const {
    return image_->isNull() || image_->width() == 0 || image_->height() == 0;
}

// Takes the pixels, format and transparency; the canvas and the OnChange handler stay this
// bitmap's own. Assigning a bitmap to itself does not even fire OnChange.
void TBitmap::Assign(const TBitmap& other) {
    if (&other == this)
        return;
    *image_ = other.image_->copy();
    format_ = other.format_;
    transparent_ = other.transparent_;
    transparentMode_ = other.transparentMode_;
    transparentColor_ = other.transparentColor_;
    Changed();
}

// Keeps the old picture at the top left: going from 10x10 to 16x8 cuts the last two rows and
// leaves columns 10 to 15 white. Negative sizes count as 0, and an unchanged size fires no
// OnChange.
void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (!image_->isNull() && width == Width() && height == Height())
        return;
    // The copying is done in RGB32 whatever the format, and the result is converted at the end.
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!image_->isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, image_->convertToFormat(QImage::Format_RGB32));
    }
    *image_ = format_ == TPixelFormat::pf1bit ? ToMonochrome(resized)
                                              : resized.convertToFormat(StorageFormat(format_));
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_)
        return;
    // Recorded even without a picture, so that a later SetSize creates the right storage. Going to
    // pf1bit loses the colours for good; switching back gives only black and white.
    format_ = format;
    if (!image_->isNull())
        *image_ = format == TPixelFormat::pf1bit ? ToMonochrome(*image_)
                                                 : image_->convertToFormat(StorageFormat(format));
    Changed();
}

TColor TBitmap::Pixel(int x, int y) const {
    if (!image_->valid(x, y))
        return clNone;
    return FromQRgb(image_->pixel(x, y));
}

void TBitmap::SetPixel(int x, int y, TColor color) {
    if (!image_->valid(x, y))
        return;
    // A monochrome QImage takes a colour table index here, not a colour, so the white test of
    // ToMonochrome is repeated.
    if (format_ == TPixelFormat::pf1bit)
        image_->setPixel(x, y, (ColorToRGB(color) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0);
    else
        image_->setPixel(x, y, ToQRgb(color));
    Changed();
}

// Null outside the picture. Writing through the pointer does not call Changed; SetModified(true)
// announces it. Fetch the pointer again after a call that replaces the picture, such as SetSize.
Byte* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= Height())
        return nullptr;
    return image_->scanLine(y);
}

const Byte* TBitmap::ScanLine(int y) const {
    if (y < 0 || y >= Height())
        return nullptr;
    // Unlike scanLine, this does not detach pixels shared with another QImage.
    return image_->constScanLine(y);
}

// A fixed colour wins; otherwise the bottom left pixel counts, (0, 15) in a picture 16 high. An
// empty bitmap answers clDefault.
TColor TBitmap::TransparentColor() const {
    if (transparentMode_ == TTransparentMode::tmFixed && transparentColor_ != clDefault)
        return ColorToRGB(transparentColor_);
    if (Empty())
        return clDefault;
    return Pixel(0, Height() - 1);
}

// Passing clDefault goes back to taking the colour from the picture.
void TBitmap::SetTransparentColor(TColor color) {
    transparentColor_ = color;
    transparentMode_ = color == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_)
        canvas_ = std::make_unique<TPainterCanvas>(static_cast<TPaintSurface&>(*this));
    return *canvas_;
}

QImage& TBitmap::BeginPaint() {
    if (image_->isNull())
        SetSize(0, 0);
    // Qt cannot paint on one bit a pixel: a monochrome bitmap is painted in colour and
    // turned back to black and white afterwards.
    if (format_ == TPixelFormat::pf1bit) {
        *painting_ = image_->convertToFormat(QImage::Format_RGB32);
        // Until EndPaint the drawing exists only in this copy, and Pixel still reads the old
        // picture.
        return *painting_;
    }
    return *image_;
}

// Must follow BeginPaint with the pixel format unchanged, since both choose their image by
// format_. On a monochrome bitmap whatever was painted in less than pure white ends up black.
void TBitmap::EndPaint() {
    if (format_ == TPixelFormat::pf1bit) {
        *image_ = ToMonochrome(*painting_);
        *painting_ = QImage();
    }
    Changed();
}

void TBitmap::LoadFromResourceName(const String& name) {
    QImage image;
    if (!FindBitmapResource(name, image))
        throw EResNotFound("Resource " + name + " not found");
    SetImage(image);
}

// Loads into a local image first, so a failure leaves the present picture untouched.
void TBitmap::LoadFromFile(const String& fileName) {
    QImage image;
    if (!image.load(QString::fromStdString(fileName)))
        throw EInOutError("Cannot read the picture file " + fileName);
    SetImage(image);
}

void TBitmap::SaveToFile(const String& fileName) const {
    // No format is passed, so Qt derives it from the file name's suffix; an unknown suffix fails
    // and throws.
    if (!image_->save(QString::fromStdString(fileName)))
        throw EInOutError("Cannot write the picture file " + fileName);
}

// The incoming picture can change the pixel format: a one-bit picture makes the bitmap pf1bit, and
// any other turns a pf1bit bitmap into pf24bit so that its colours survive. Otherwise format_
// stays and the picture is converted to it. Transparency settings are left alone, which
// TImageList::Draw needs.
void TBitmap::SetImage(const QImage& image) {
    if (image.isNull()) {
        *image_ = QImage();
    } else if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        format_ = TPixelFormat::pf1bit;
        *image_ = ToMonochrome(image);
    } else {
        *image_ = image.convertToFormat(
            StorageFormat(format_ == TPixelFormat::pf1bit ? TPixelFormat::pf24bit : format_));
        if (format_ == TPixelFormat::pf1bit)
            format_ = TPixelFormat::pf24bit;
    }
    Changed();
}

// Setting the flag also fires OnChange; clearing it is silent.
void TBitmap::SetModified(bool v) {
    if (v)
        Changed();
    else
        modified_ = false;
}

void TBitmap::Changed() {
    // Set before the event, so a handler already sees the bitmap as modified.
    modified_ = true;
    OnChange(this);
}

void TBitmap::Assign(const TPersistent* source) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source))
        return Assign(*bitmap);
    // A null source empties the bitmap; objects of other classes are left to the base class.
    if (!source) {
        SetImage(QImage());
        return;
    }
    inherited::Assign(source);
}

void RegisterBitmapResource(const String& name, const QImage& image) {
    Resources()[UpperCase(name)] = {image, nullptr};
}

// Decodes at once: unreadable data throws here and not at lookup, and the bytes need not outlive
// the call.
void RegisterBitmapResource(const String& name, std::span<const Byte> encoded) {
    QImage image;
    if (!image.loadFromData(encoded.data(), static_cast<int>(encoded.size())))
        throw EInvalidGraphic("Bitmap resource " + name + " cannot be read");
    RegisterBitmapResource(name, image);
}

// Paint runs at the first lookup, so whatever it captures must live until then. A later
// registration under the same name, in any letter case, replaces this one.
void RegisterBitmapResource(const String& name, std::function<void(TBitmap&)> paint) {
    Resources()[UpperCase(name)] = {QImage(), std::move(paint)};
}

void UnregisterBitmapResource(const String& name) {
    Resources().erase(UpperCase(name));
}

bool FindBitmapResource(const String& name, QImage& image) {
    const auto it = Resources().find(UpperCase(name));
    if (it == Resources().end())
        return false;
    TBitmapResource& resource = it->second;
    // The painter is dropped only after its picture is stored, so one that throws is run again at
    // the next lookup. References into a map survive insertions, so it may itself register or look
    // up other names.
    if (resource.Paint) {
        TBitmap painted;
        resource.Paint(painted);
        resource.Image = painted.Image();
        resource.Paint = nullptr;
    }
    image = resource.Image;
    return true;
}

const TImageList::TEntry& TImageList::At(int index) const {
    if (index < 0 || index >= Count())
        throw EInvalidOperation("Image list index out of bounds (" + std::to_string(index) + ")");
    return images_[static_cast<std::size_t>(index)];
}

// Returns the index of the first new cell; for an empty bitmap nothing is added and that is just
// the count.
int TImageList::Add(const TBitmap& bitmap) {
    const int first = Count();
    if (bitmap.Empty())
        return first;
    // Incomplete cells at the right are dropped: with 16-pixel cells a width of 50 gives 3. A
    // width of 10 gives 0, raised to one cell.
    const int cells = std::max(1, bitmap.Width() / width_);
    for (int i = 0; i < cells; ++i)
        images_.push_back(
            {std::make_shared<const QImage>(bitmap.Image()
                                                .copy(i * width_, 0, width_, height_)
                                                .convertToFormat(QImage::Format_RGB32)),
             std::nullopt});
    return first;
}

int TImageList::AddMasked(const TBitmap& bitmap, TColor maskColor) {
    const int first = Add(bitmap);
    for (int i = first; i < Count(); ++i)
        images_[static_cast<std::size_t>(i)].Mask = ColorToRGB(maskColor);
    return first;
}

void TImageList::Delete(int index) {
    // Called only for its range check, which throws before erase could get a bad position. Later
    // images move down by one index.
    At(index);
    images_.erase(images_.begin() + index);
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    bitmap.SetImage(*At(index).Image);
    if (At(index).Mask) {
        bitmap.SetTransparent(true);
        bitmap.SetTransparentColor(*At(index).Mask);
    }
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    TBitmap bitmap;
    GetBitmap(index, bitmap);
    if (!enabled) {
        // Greyed, keeping the mask colour so that the image stays transparent where it was.
        QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
        const std::optional<TColor> mask = At(index).Mask;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (mask && FromQRgb(line[x]) == *mask)
                    continue;
                // qGray weighs green most and blue least: pure red gives 255 * 11 / 32 = 87.
                const int grey = qGray(line[x]);
                line[x] = qRgb(grey, grey, grey);
            }
        }
        bitmap.SetImage(image);
    }
    canvas.Draw(x, y, bitmap);
}

} // namespace platform
