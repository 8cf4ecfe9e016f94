#pragma once

// The reader of a report file, a statement at a time. Its parts live in the
// files named after their jobs: the statements and the words of a line
// (ReportFile.cpp), the placeholders of a text (ReportTemplate.cpp), the
// bands, their elements and the table columns (ReportBands.cpp), and the
// checks of the whole once it is read (ReportCheck.cpp).

#include "ReportFile.h"
#include "ReportLexer.h"

#include <optional>

namespace tovarin::printing::reportfile {

constexpr double maxLength = 2000; // mm; nothing of a report is longer
constexpr double minQrSize = 10;   // mm; a smaller QR code is read badly from paper

class Reader {
public:
    Reader(const QString& text, const QString& file);

    // Reads every statement and checks the whole; throws ReportFileError.
    Report read();

private:
    // The words of the current line (ReportFile.cpp).
    bool nextLine();
    [[noreturn]] void fail(const QString& what) const;
    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const Token& peek() const { return m_tokens[m_pos]; }
    Token take(const QString& expected);
    bool takeWord(const char* word);
    void expectEnd() const;
    QString word(const QString& expected);
    QString quoted(const QString& expected);
    double number(const QString& expected, double max = maxLength);
    int integer(const QString& expected, int min, int max);
    FieldRef fieldRef(const QString& text) const;
    int addField(const FieldRef& f);
    int field(const QString& expected);
    QString tableName();

    // The statements outside blocks (ReportFile.cpp).
    void statement();
    void pageStatement();
    void marginsStatement();
    void fontStatement();
    void dataStatement();
    void mergeStatement();
    void joinStatement();
    void sortStatement();
    void groupStatement();
    void cardsStatement();

    // The placeholders of a text (ReportTemplate.cpp).
    Template parseTemplate(const QString& text);
    Template::Part placeholder(QString inside);
    void takeSuffixes(QString& inside, Template::Part& part, QString& emptyText) const;
    bool special(const QString& inside, Template::Part& part) const;
    Template::Part letterheadPart(const QString& inside, Template::Part part);
    Template::Part conditionalPart(const QString& inside);
    Template::Part functionPart(const QString& inside, Template::Part part,
                                const QString& emptyText, qsizetype open);

    // Blocks up to "end": the table columns, the bands and their elements (ReportBands.cpp).
    template <typename F> void block(const QString& what, F&& onLine);
    Align alignment(const Token& t, bool& matched);
    void columnsBlock();
    Column column();
    void bandBlock();
    Band::Kind bandKind();
    void checkInside(const Band& band, double bottom) const;
    void placement(Element& e);
    Element element(const Band& band);
    void textElement(Element& e);
    void lineElement(Element& e);
    void boxElement(Element& e);
    void qrElement(Element& e);
    void tableElement(Element& e, const Band& band);

    // The checks of the whole report once it is read (ReportCheck.cpp).
    void finish();
    int groupOf(const FieldRef& f) const;
    void checkMerged();
    void checkBands();
    void checkPageGroups();
    void checkVerification();
    void checkCards();
    void checkFits();
    void checkPaper();
    void checkBandFits();
    void checkElementsFit(const Band& b, double limit, bool inCard);
    void checkColumnsFit();
    void checkCardsFit();
    void indexBands();
    int lastLine() const;
    double bandHeight(Band::Kind kind) const;
    double bodyHeight() const;

    QString m_file;
    QStringList m_lines;
    qsizetype m_at = 0;
    int m_line = 0;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    Report m_report;
    std::vector<std::optional<FieldRef>> m_bandGroups;
    std::optional<FieldRef> m_cardGroup;
    int m_cardsLine = 0;
    int m_mergeLine = 0;
    int m_pageLine = 0, m_marginsLine = 0, m_columnsLine = 0;
    std::vector<int> m_tableLines;
    std::vector<std::pair<int, int>> m_pageGroupLines; // field of {page(F)}, line
    bool m_inCondition = false;                        // reading the text of if() or any()
};

} // namespace tovarin::printing::reportfile
