/*
 * Writes the generator settings as version 3 text and reads versions 3 and 2 and the headerless
 * layout back. ReadSettingsFile loads the bytes, with a limit of kMaxSettingsFileBytes, and wraps
 * them in a SettingsText cursor. ReadSettingsText looks at the first line and hands the cursor to
 * ReadSections or ReadHeaderless. These write into the settings value by value. A BadValue thrown
 * by ReadValue becomes an InputLineError that names the path and the line. Writing builds the
 * whole text in memory before one call to WriteFileReplacing.
 */
#include "clutgen/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.h"
#include "common/Messages.h"
#include "common/SafeFile.h"

namespace huecast {
namespace {

// 16 * 1024 * 1024 = 16777216 bytes, the limit handed to ReadFileBytes.
constexpr int64_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

void AppendValue(std::string& text, int value) {
    text += std::to_string(value);
    text += "\r\n";
}

void AppendLine(std::string& text, const char* line) {
    text += line;
    text += "\r\n";
}

// The file's text read line by line, or value by value as a text-file reader does: a value
// skips blanks and line ends, ends at the first blank or control character, and the rest of its
// line is skipped. Lines end with CR LF or LF.
class SettingsText {
  public:
    explicit SettingsText(std::string text) : text_(std::move(text)) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    void Rewind() { pos_ = 0; }

    // Returns the text up to the next CR or LF and consumes one line end. At the end of the text
    // it returns an empty string. For example, "gamma\r\n24" gives "gamma" and leaves the cursor
    // on the '2'.
    std::string ReadLine() {
        const size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n')
            ++pos_;
        std::string line = text_.substr(start, pos_ - start);
        SkipLineEnd();
        return line;
    }

    // A value read at the end of the file is 0.
    int ReadValue() {
        // Line ends count as blanks here, so blank lines between a keyword and its values are
        // passed over.
        while (pos_ < text_.size() && IsBlankOrControl(text_[pos_]))
            ++pos_;
        if (AtEnd())
            return 0;
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsBlankOrControl(text_[pos_]))
            ++pos_;
        const std::optional<int> value =
            ParseInteger(std::string_view(text_).substr(start, pos_ - start));
        if (!value)
            throw BadValue{LineAt(start)};
        // Whatever follows the value on its line is dropped: "24 gamma" reads 24, and the word
        // "gamma" never reaches ReadSections as a keyword.
        while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n')
            ++pos_;
        SkipLineEnd();
        return *value;
    }

    // A value that is not a whole number, at its line.
    struct BadValue {
        int line;
    };

  private:
    // Counts the LF characters before the position, numbered from 1. A line that ends with a lone
    // CR does not advance the count.
    int LineAt(size_t position) const {
        return 1 + static_cast<int>(std::count(
                       text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
    }

    // Casting to unsigned keeps bytes of 0x80 and above from reading as negative, so they count as
    // part of a value. Tab, CR, LF and space are all blanks.
    static bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

    static std::optional<int> ParseInteger(std::string_view word) {
        // std::from_chars accepts a leading '-' but not a '+', so a '+' is stripped first: "+5"
        // reads 5. A lone "+" leaves an empty word and fails.
        if (!word.empty() && word.front() == '+')
            word.remove_prefix(1);
        int value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // Fails for an empty word, a value outside int's range (result_out_of_range), and trailing
        // characters, as in "1.5" or "12abc".
        if (word.empty() || error != std::errc() || end != word.data() + word.size())
            return std::nullopt;
        return value;
    }

    // Accepts CR LF, a lone LF, or a lone CR as one line end.
    void SkipLineEnd() {
        if (pos_ < text_.size() && text_[pos_] == '\r')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
    }

    std::string text_;
    size_t pos_ = 0;
};

int ReadPercent(SettingsText& text) {
    // Percent values are clamped to kPerHuePercentSpin, so an out-of-range value is pulled into
    // range instead of raising an error.
    return ClampToSpin(text.ReadValue(), kPerHuePercentSpin);
}

void ReadHueRow(SettingsText& text, std::array<int, kHueCount>& row, bool percent) {
    // Fills every entry of the row in order. Shift rows are not clamped.
    for (int& value : row)
        value = percent ? ReadPercent(text) : text.ReadValue();
}

// Keyword sections in any order, the last one read winning, up to "end" or the end of the file.
void ReadSections(SettingsText& text, GeneratorSettings& s, int version) {
    // Any line that is not a keyword is skipped, including a stray number. A keyword whose values
    // run past the end of the text gets 0 for each missing value.
    while (!text.AtEnd()) {
        const std::string line = text.ReadLine();
        if (line == "end")
            return;
        if (line == "saturation") {
            s.SpinSat = ClampToSpin(text.ReadValue(), kOverallSaturationSpin);
        } else if (line == "gamma") {
            s.Spingamma = text.ReadValue();
        } else if (line == "trim") {
            s.SpintrimHiA = text.ReadValue();
            s.SpintrimHiB = text.ReadValue();
            // A version 2 trim holds only the two highlight values. The shadow trims then keep
            // whatever the settings held before.
            if (version >= 3) {
                s.SpintrimLowA = text.ReadValue();
                s.SpintrimLowB = text.ReadValue();
            }
        } else if (line == "sat6") {
            ReadHueRow(text, s.hueSat, true);
        } else if (line == "shift6") {
            ReadHueRow(text, s.hueShift, false);
        } else if (line == "lum6") {
            ReadHueRow(text, s.hueLum, true);
        }
    }
}

// The oldest layout: 16 bare values, no luminance and no shadow trims.
void ReadHeaderless(SettingsText& text, GeneratorSettings& s) {
    // The order is fixed: overall saturation, gamma, two highlight trims, the saturation row, then
    // the shift row. hueLum and the shadow trims are left untouched.
    s.SpinSat = ClampToSpin(text.ReadValue(), kOverallSaturationSpin);
    s.Spingamma = text.ReadValue();
    s.SpintrimHiA = text.ReadValue();
    s.SpintrimHiB = text.ReadValue();
    ReadHueRow(text, s.hueSat, true);
    ReadHueRow(text, s.hueShift, false);
}

void ReadSettingsText(SettingsText& text, GeneratorSettings& settings, MessageSink& messages) {
    // The first line must match exactly. Trailing blanks or any other header send the file down
    // the headerless path.
    const std::string first = text.ReadLine();
    if (first == "huecast2") {
        messages.ShowMessage("cast2");
        ReadSections(text, settings, 2);
    } else if (first == "huecast3") {
        messages.ShowMessage("cast3");
        ReadSections(text, settings, 3);
    } else {
        messages.ShowMessage("noversion");
        // The first line was consumed as a header candidate, so the cursor goes back to let it be
        // read as the first value.
        text.Rewind();
        ReadHeaderless(text, settings);
    }
}

}  // namespace

void WriteSettingsFile(const std::filesystem::path& path, const GeneratorSettings& s) {
    std::string text;
    AppendLine(text, "huecast3");
    AppendLine(text, "saturation");
    AppendValue(text, s.SpinSat);
    AppendLine(text, "gamma");
    AppendValue(text, s.Spingamma);
    AppendLine(text, "trim");
    // All four trim values are written, highlights then shadows, which is the order the version 3
    // reader expects.
    for (int v : {s.SpintrimHiA, s.SpintrimHiB, s.SpintrimLowA, s.SpintrimLowB})
        AppendValue(text, v);
    AppendLine(text, "sat6");
    for (int v : s.hueSat)
        AppendValue(text, v);
    AppendLine(text, "shift6");
    for (int v : s.hueShift)
        AppendValue(text, v);
    AppendLine(text, "lum6");
    for (int v : s.hueLum)
        AppendValue(text, v);
    AppendLine(text, "end");
    WriteFileReplacing(path, text);
}

void ReadSettingsFile(const std::filesystem::path& path, GeneratorSettings& settings,
                      MessageSink& messages) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path, kMaxSettingsFileBytes);
    SettingsText text(std::string(bytes.begin(), bytes.end()));
    try {
        ReadSettingsText(text, settings, messages);
    } catch (const SettingsText::BadValue& bad) {
        // Values read before the bad one stay in the settings.
        throw InputLineError(msg::kInvalidNumericInput, path.string(), bad.line);
    }
}

}  // namespace huecast
