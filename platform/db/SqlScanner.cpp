/*
 * Cuts a statement text into adjoining tokens in one forward pass, copying nothing. Next picks the
 * kind from one or two characters, finds the end with the helpers below, and moves FAt there.
 * NextSignificant drops filler on top of it, and the free functions each run a scanner of their
 * own over the text they are given. Since tokens leave no gaps, their lengths add up to positions
 * in the source, which the script splitter relies on.
 */
#include "platform/db/SqlScanner.h"

namespace {

bool IsBlank(QChar c) { return c.isSpace(); }
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
// "$" continues a word but not a parameter name or a dollar tag, so a$b$c is one word and opens no
// quoted text.
bool IsWordChar(QChar c) { return IsNameChar(c) || c == u'$'; }
bool IsTagStart(QChar c) { return c.isLetter() || c == u'_'; }

} // namespace

bool TSqlToken::IsFiller() const {
    return Kind == TSqlTokenKind::Blank || Kind == TSqlTokenKind::LineComment || Kind == TSqlTokenKind::BlockComment;
}

bool TSqlToken::IsWord(QLatin1String word) const {
    return Kind == TSqlTokenKind::Word && Text.compare(word, Qt::CaseInsensitive) == 0;
}

qsizetype TSqlScanner::RunEnd(qsizetype at, bool (*inRun)(QChar)) const {
    while (at < FSql.size() && inRun(FSql[at]))
        ++at;
    return at;
}

// Just past the quote that closes the one at at; a doubled quote stays inside.
qsizetype TSqlScanner::QuotedEnd(qsizetype at) const {
    // In 'it''s' the quote at 3 is followed by another, so both are stepped over; the one at 6
    // stands alone and the result is 7. A backslash has no special meaning.
    const QChar quote = FSql[at];
    for (++at; at < FSql.size(); ++at) {
        if (FSql[at] != quote)
            continue;
        if (at + 1 < FSql.size() && FSql[at + 1] == quote)
            ++at;
        else
            return at + 1;
    }
    return FSql.size();
}

// Just past the closing tag of the dollar-quoted text opening at at; at itself when no tag opens
// there ("$1" is a positional mark, not a tag).
qsizetype TSqlScanner::DollarTextEnd(qsizetype at) const {
    qsizetype tagEnd = at + 1;
    if (tagEnd < FSql.size() && IsTagStart(FSql[tagEnd]))
        tagEnd = RunEnd(tagEnd, IsNameChar);
    if (tagEnd >= FSql.size() || FSql[tagEnd] != u'$')
        return at;
    // The tag includes both its "$" signs and must recur exactly, case included: for $a$x$a$ it is
    // "$a$", found again at 4, giving 7.
    const QStringView tag = FSql.mid(at, tagEnd + 1 - at);
    const qsizetype close = FSql.indexOf(tag, tagEnd + 1);
    return close < 0 ? FSql.size() : close + tag.size();
}

bool TSqlScanner::Next(TSqlToken &token) {
    const qsizetype n = FSql.size();
    if (FAt >= n)
        return false;
    const qsizetype start = FAt;
    const QChar c = FSql[start];
    // A null character at the end of the text matches none of the two-character tests, so a final
    // "-" or ":" stays a Symbol.
    const QChar next = start + 1 < n ? FSql[start + 1] : QChar();
    TSqlTokenKind kind = TSqlTokenKind::Symbol;
    qsizetype end = start + 1;
    if (IsBlank(c)) {
        kind = TSqlTokenKind::Blank;
        end = RunEnd(start, IsBlank);
    } else if (IsNameChar(c)) {
        kind = TSqlTokenKind::Word;
        end = RunEnd(start, IsWordChar);
    } else if (c == u'\'' || c == u'"') {
        kind = c == u'\'' ? TSqlTokenKind::Text : TSqlTokenKind::QuotedName;
        end = QuotedEnd(start);
    } else if (c == u'$' && DollarTextEnd(start) > start) {
        kind = TSqlTokenKind::DollarText;
        end = DollarTextEnd(start);
    } else if (c == u'-' && next == u'-') {
        kind = TSqlTokenKind::LineComment;
        // The line feed is left for the next Blank token.
        const qsizetype lineEnd = FSql.indexOf(u'\n', start);
        end = lineEnd < 0 ? n : lineEnd;
    } else if (c == u'/' && next == u'*') {
        kind = TSqlTokenKind::BlockComment;
        const qsizetype close = FSql.indexOf(u"*/", start + 2);
        end = close < 0 ? n : close + 2;
    } else if (c == u':' && next == u':') {
        // Both colons are taken at once; otherwise the second one in x::text would start a
        // parameter named text.
        kind = TSqlTokenKind::Cast;
        end = start + 2;
    } else if (c == u':' && IsNameChar(next)) {
        kind = TSqlTokenKind::Parameter;
        end = RunEnd(start + 1, IsNameChar);
    } else if (c == u';') {
        kind = TSqlTokenKind::Separator;
    } else if (c == u'{') {
        kind = TSqlTokenKind::Escape;
        const qsizetype close = FSql.indexOf(u'}', start + 1);
        end = close < 0 ? n : close + 1;
    }
    token.Kind = kind;
    // Text is a view into the caller's string, which must outlive the token. end is at least start
    // + 1, so every call advances.
    token.Text = FSql.mid(start, end - start);
    FAt = end;
    return true;
}

bool TSqlScanner::NextSignificant(TSqlToken &token) {
    while (Next(token))
        if (!token.IsFiller())
            return true;
    return false;
}

QStringList SqlLeadingTokens(QStringView sql, int count) {
    QStringList tokens;
    TSqlScanner scanner(sql);
    TSqlToken token;
    while (tokens.size() < count && scanner.NextSignificant(token))
        tokens.append(token.Text.toString());
    return tokens;
}

bool SqlStartsWithWord(QStringView sql, QLatin1String word) {
    // An opening parenthesis is significant too, so "(SELECT 1)" does not start with SELECT.
    TSqlScanner scanner(sql);
    TSqlToken token;
    return scanner.NextSignificant(token) && token.IsWord(word);
}

QStringList SqlScriptStatements(QStringView script) {
    QStringList statements;
    TSqlScanner scanner(script);
    TSqlToken token;
    // at is the position just past the last token read, start that of the current statement. For
    // "a; ;b" the pieces are "a", a lone blank that is dropped, and "b".
    qsizetype start = 0, at = 0;
    bool significant = false;
    const auto close = [&](qsizetype end) {
        if (significant)
            statements.append(script.mid(start, end - start).trimmed().toString());
        significant = false;
    };
    while (scanner.Next(token)) {
        at += token.Text.size();
        if (token.Kind == TSqlTokenKind::Separator) {
            // at already counts the separator, hence the 1 taken off.
            close(at - 1);
            start = at;
        } else if (!token.IsFiller()) {
            significant = true;
        }
    }
    // The last statement may have no separator after it.
    close(at);
    return statements;
}
