#pragma once

namespace tovarin::data {
class Connection;
}

namespace admin {

struct DemoSummary {
    int students = 0;
    int courses = 0;
    int lecturers = 0;
    int grades = 0;
    int failed = 0;
    int remedial = 0;
};

// Fills an empty database with a small college: students of the four
// departments in several classes, courses of semesters 1 to 4, lecturers and
// what they teach, the enrolment table and worksheet, stored grades of
// semesters 1 and 2 (some below 60), remedial registrations and marks. The
// same college every time. Throws DbError; nothing is written then.
DemoSummary fillDemoCollege(tovarin::data::Connection& connection);

} // namespace admin
