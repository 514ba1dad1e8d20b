#pragma once
// The one reading of statement texts that every part of the data layer shares: words, quoted
// text, quoted names, both kinds of comment, "::" casts, :NAME parameters, the ";" separator and
// {IF NAME} escapes. Quoted text, quoted names and comments are single tokens, so nothing inside
// them is ever taken for a parameter, a separator or a word.
//
// It finds parameters and reads leading words; whether a text is one statement is the engine's
// to say, never this scanner's.
#include <QString>
#include <QStringList>
#include <QStringView>

enum class TSqlTokenKind {
    Blank,          // white space
    Word,           // a name, a keyword or a number: letters, digits, "_", and "$" after the first
    Text,           // 'quoted text', a doubled quote inside
    DollarText,     // $$quoted text$$ or $tag$quoted text$tag$
    QuotedName,     // "quoted name", a doubled quote inside
    LineComment,    // -- up to the end of the line
    BlockComment,   // /* ... */
    Cast,           // ::
    Parameter,      // :NAME
    Separator,      // ;
    Escape,         // {...}
    Symbol          // any other character
};

struct TSqlToken {
    TSqlTokenKind Kind = TSqlTokenKind::Blank;
    QStringView Text;
    // Blank or a comment: nothing the engine runs.
    bool IsFiller() const;
    bool IsWord(QLatin1String word) const;
    QStringView ParameterName() const { return Text.mid(1); }
};

class TSqlScanner {
public:
    explicit TSqlScanner(QStringView sql) : FSql(sql) {}
    // The next token; false at the end of the text. Unclosed quotes and comments run to the end.
    bool Next(TSqlToken &token);
    // The next token that is not filler.
    bool NextSignificant(TSqlToken &token);

private:
    qsizetype QuotedEnd(qsizetype at) const;
    qsizetype DollarTextEnd(qsizetype at) const;
    qsizetype RunEnd(qsizetype at, bool (*inRun)(QChar)) const;
    QStringView FSql;
    qsizetype FAt = 0;
};

// The first count tokens of sql that are not filler, as they stand.
QStringList SqlLeadingTokens(QStringView sql, int count);
// Whether the first word of sql (past blanks and comments) is word, in any case.
bool SqlStartsWithWord(QStringView sql, QLatin1String word);
// The statements of a script, split at its separators; those with nothing but filler are left out.
QStringList SqlScriptStatements(QStringView script);
