#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tovarin::data {
class Connection;
}

// A student's own grades as his pages show them: read for his NIM only, the
// rows the semester report and the transcript print for him (his grades of
// Nilai with the course of MataKuliah), each with the state of its course and
// class in its period; and his remedial registrations with their results.
namespace tovarin::web {

// A course of the student with its result and the state of its class.
struct CourseLine {
    QString kodeMK, namaMK, smt;
    QVariant sks, total;
    QString grade, ket;
    bool final = false;
    QString state; // "Draf", "Diajukan", "Final"
};

struct GradeLine : CourseLine {
    QVariant absen, tugas, uts, uas;
};

// By semester, then course (the transcript's order).
std::vector<GradeLine> gradesOf(data::Connection& c, const QString& nim);
// The semesters among the lines, in order.
QStringList semestersOf(const std::vector<GradeLine>& lines);

// The total of SKS and the credit-weighted average of grade points of the
// lines (the IPS of a semester, the IPK of all), written as the reports write
// them ("3,25"), by the reports' own rule.
struct Standing {
    QString sks, mutu, average;
};
Standing standingOf(const std::vector<GradeLine>& lines);

struct RemedialLine : CourseLine {
    QVariant nilaiHer; // null: not marked yet
};
// The student's registrations for a remedial examination, by course.
std::vector<RemedialLine> remedialOf(data::Connection& c, const QString& nim);

} // namespace tovarin::web
