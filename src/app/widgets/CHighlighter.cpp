#include "widgets/CHighlighter.h"

#include <QPalette>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr std::initializer_list<QStringView> kTypes = {
    u"void",    u"char",     u"short",    u"int",      u"long",     u"float",   u"double",
    u"signed",  u"unsigned", u"_Bool",    u"bool",     u"int8_t",   u"int16_t", u"int32_t",
    u"int64_t", u"uint8_t",  u"uint16_t", u"uint32_t", u"uint64_t", u"size_t",
};

constexpr std::initializer_list<QStringView> kKeywords = {
    u"auto",     u"break",    u"case",     u"const",  u"continue", u"default", u"do",
    u"else",     u"enum",     u"extern",   u"for",    u"goto",     u"if",      u"inline",
    u"register", u"restrict", u"return",   u"sizeof", u"static",   u"struct",  u"switch",
    u"typedef",  u"union",    u"volatile", u"while",  u"true",     u"false",   u"NULL",
};

bool isOneOf(QStringView word, std::initializer_list<QStringView> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

bool isCapitalOrDigit(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// RCC, GPIOA, DMA1_Channel6: the part before the first underscore is a
// capital letter and at least one more capital or digit.
bool looksLikeCmsisName(QStringView word) {
    const QStringView head = word.left(word.indexOf(u'_'));
    return head.size() >= 2 && head[0] >= u'A' && head[0] <= u'Z' &&
           std::all_of(head.begin(), head.end(), isCapitalOrDigit);
}

// Where the comment that starts before `from` ends, just after its "*/";
// -1 when it runs past the end of the line.
qsizetype commentEnd(QStringView line, qsizetype from) {
    const qsizetype close = line.indexOf(u"*/", from);
    return close < 0 ? -1 : close + 2;
}

// Just past the literal that opens at `at`, or the end of the line.
qsizetype literalEnd(QStringView line, qsizetype at) {
    const QChar quote = line[at];
    qsizetype i = at + 1;
    while (i < line.size() && line[i] != quote)
        i += line[i] == u'\\' ? 2 : 1;
    return std::min(i + 1, line.size());
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mixed(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * share),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * share),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// Text at least this much apart from its background reads well (WCAG AA).
constexpr double kReadableContrast = 4.5;

// A shade of `hue` that reads on the palette's base: dark on a light base,
// light on a dark one, drawn towards the text colour as far as needed.
QColor readableHue(int hue, double saturation, const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const bool lightBase = luminance(base) > luminance(text);
    const QColor pure = QColor::fromHslF(static_cast<float>(hue / 360.0), static_cast<float>(saturation),
                                         lightBase ? 0.35F : 0.72F);
    for (int step = 0; step <= 10; ++step) {
        const QColor shade = mixed(pure, text, step / 10.0);
        if (contrast(shade, base) >= kReadableContrast)
            return shade;
    }
    return text;
}

struct Hue {
    CToken kind;
    int hue;
    double saturation;
};
// Comments green and quiet, keywords blue, numbers amber, CMSIS names violet.
constexpr Hue kHues[] = {
    {CToken::Comment, 120, 0.40},
    {CToken::Keyword, 215, 0.85},
    {CToken::Number, 30, 0.85},
    {CToken::CmsisName, 285, 0.60},
};

} // namespace

CLineTokens tokenizeC(QStringView line, bool inComment) {
    CLineTokens result;
    const auto add = [&result](qsizetype start, qsizetype end, CToken kind) {
        result.spans.push_back({static_cast<int>(start), static_cast<int>(end - start), kind});
    };
    qsizetype i = 0;
    if (inComment) {
        const qsizetype end = commentEnd(line, 0);
        add(0, end < 0 ? line.size() : end, CToken::Comment);
        if (end < 0) {
            result.endsInComment = true;
            return result;
        }
        i = end;
    }
    bool afterType = false; // the last word was a type: a name declared here follows
    while (i < line.size()) {
        const QChar c = line[i];
        const QStringView rest = line.mid(i);
        if (rest.startsWith(u"//")) {
            add(i, line.size(), CToken::Comment);
            break;
        }
        if (rest.startsWith(u"/*")) {
            const qsizetype end = commentEnd(line, i + 2);
            add(i, end < 0 ? line.size() : end, CToken::Comment);
            if (end < 0) {
                result.endsInComment = true;
                break;
            }
            i = end;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            i = literalEnd(line, i);
            afterType = false;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (isWordStart(c)) {
            while (end < line.size() && isWordChar(line[end]))
                ++end;
            const QStringView word = line.mid(i, end - i);
            const bool type = isOneOf(word, kTypes);
            if (type || isOneOf(word, kKeywords))
                add(i, end, CToken::Keyword);
            else if (!afterType && looksLikeCmsisName(word))
                add(i, end, CToken::CmsisName);
            afterType = type;
        } else if (c.isDigit()) {
            while (end < line.size() && (isWordChar(line[end]) || line[end] == u'.'))
                ++end;
            add(i, end, CToken::Number);
            afterType = false;
        } else {
            // Punctuation; a pointer's star still leaves the declared name ahead.
            afterType = afterType && c == u'*';
        }
        i = end;
    }
    return result;
}

CHighlighter::CHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void CHighlighter::setPalette(const QPalette& palette) {
    for (const Hue& hue : kHues)
        m_formats[static_cast<std::size_t>(hue.kind)].setForeground(
            readableHue(hue.hue, hue.saturation, palette));
    rehighlight();
}

void CHighlighter::setActive(bool active) {
    m_active = active;
}

QColor CHighlighter::colour(CToken kind) const {
    return m_formats[static_cast<std::size_t>(kind)].foreground().color();
}

void CHighlighter::highlightBlock(const QString& text) {
    enum BlockState { Plain = 0, InComment = 1 };
    if (!m_active) {
        setCurrentBlockState(Plain);
        return;
    }
    const CLineTokens tokens = tokenizeC(text, previousBlockState() == InComment);
    for (const CTokenSpan& span : tokens.spans)
        setFormat(span.start, span.length, m_formats[static_cast<std::size_t>(span.kind)]);
    setCurrentBlockState(tokens.endsInComment ? InComment : Plain);
}
