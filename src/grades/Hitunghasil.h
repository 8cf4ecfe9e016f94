#pragma once

#include <QString>
#include <QVariant>

namespace tovarin::grades {

// The fields of one grade row, read and written by name (any case): a row of
// the grade grid's data source, or a row held in memory.
class RowFields {
public:
    virtual ~RowFields() = default;
    virtual QVariant get(const QString& name) const = 0;
    virtual void set(const QString& name, const QVariant& value) = 0;
};

// One student's row of a course and class, as the grid shows it and the save
// stores it.
struct GradeRow : RowFields {
    QVariant nim, namaMhs, absen, tugas, uts, uas, total, grade, ket;

    QVariant get(const QString& name) const override;
    // Throws std::invalid_argument for a name the row does not have.
    void set(const QString& name, const QVariant& value) override;

private:
    template <typename Row> static auto* slotOf(Row& row, const QString& name);
};

// Computes a row's total, grade and remark in three steps, each reading the
// row as the previous one left it: total from absen, tugas, uts and uas;
// grade from the total now in the row; remark from the grade now in the row.
// A step that cannot be carried out (a component that is not a number, a
// field that refuses the value) is skipped silently and the next still runs.
// An empty component counts as 0. Never throws.
void Hitunghasil(RowFields& row);

// Whether a row's total, grade and remark are to be computed after its marks
// were typed: when a mark differs from what the row was read with ("080"
// typed over 80 does not), or when the row holds no results yet (a reset
// worksheet row: total 0 and grade "-" or empty). A mark typed again as it was
// changes nothing else: the row keeps the results it was read with, a
// remedial total folded in among them.
bool toCompute(const GradeRow& typed, const GradeRow& read);

} // namespace tovarin::grades
