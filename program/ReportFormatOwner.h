// What the report-format data module asks of its form beyond the master-detail levels: whether
// new lines are numbered by tens.
//
// The report-format form implements this interface; the data module finds it on its owner. The
// default stands for an owner that is no such form: lines are numbered one by one.
#pragma once

namespace kovi {

class IReportFormatOwner {
public:
    virtual ~IReportFormatOwner() = default;

    // Whether a new line takes the next multiple of ten ("0010", "0020", ...) as its number.
    virtual bool NumbersLinesByTens() const { return false; }
};

} // namespace kovi
