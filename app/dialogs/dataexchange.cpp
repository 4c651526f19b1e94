/*
 * Moves values between dialog members and their line edits and check boxes in passes driven by
 * CDataExchange. A Show pass writes each member into its control. A Save or Quiet pass parses each
 * field, refuses the first bad one through Fail and queues an assignment through Defer for each
 * accepted one. Commit then runs the queue only if nothing was refused, so the members change
 * together or not at all. ParseInteger and ParseFloat allow blanks around the text and a leading
 * plus sign, and they refuse any leftover characters.
 */
#include "app/dialogs/dataexchange.h"

#include "platform/ui/msgbox.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

std::string_view Trimmed(const CString& text)
{
    // Only spaces and tabs are stripped; a newline or other whitespace left in the text makes the
    // parse fail at the end check.
    std::string_view s = text.view();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Leaves a field that shows the value already alone, so the caret of a
// field being typed in stays where it is.
void Show(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text) edit->setText(text);
}

CString Between(const char* kind, long long min, long long max)
{
    CString s;
    // Both bounds print as long long, so a bound such as 4294967295 for std::uint32_t prints
    // whole.
    s.Format("Please enter %s between %lld and %lld.", kind, min, max);
    return s;
}

template <typename Int>
void ExchangeInteger(CDataExchange& dx, QLineEdit* edit, Int& value, long long min, long long max,
                     const CString& parsePrompt, const CString& rangePrompt)
{
    if (!dx.Saving()) {
        Show(edit, QString::number(value));
        return;
    }
    // After a refusal, later fields are neither parsed nor prompted for, and they queue no
    // assignment.
    if (dx.Failed()) return;
    std::optional<long long> v = ParseInteger(CString(edit->text().toStdString()));
    // A value outside Int itself gets parsePrompt, not the range prompt. For std::uint8_t, 300
    // fails here, and its overload passes the range text as both prompts, so the message still
    // names the range.
    if (!v || *v < static_cast<long long>(std::numeric_limits<Int>::min()) ||
        *v > static_cast<long long>(std::numeric_limits<Int>::max())) {
        dx.Fail(edit, parsePrompt);
        return;
    }
    if (*v < min || *v > max) {
        dx.Fail(edit, rangePrompt);
        return;
    }
    Int parsed = static_cast<Int>(*v);
    // The member is captured by reference and written only in Commit, so it must outlive the
    // exchange.
    dx.Defer([&value, parsed] { value = parsed; });
}

} // namespace

void CDataExchange::Fail(QLineEdit* field, const CString& prompt)
{
    // Only the first refusal counts; later calls neither prompt nor move the focus.
    if (m_bFailed) return;
    m_bFailed = true;
    // Quiet records the failure without a message box or a focus change.
    if (m_mode == Quiet) return;
    AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

bool CDataExchange::Commit()
{
    // After a refusal nothing is assigned, and the queue is left unrun.
    if (m_bFailed) return false;
    for (auto& assign : m_assign) assign();
    m_assign.clear();
    return true;
}

std::optional<long long> ParseInteger(const CString& text)
{
    std::string_view s = Trimmed(text);
    // from_chars refuses '+', so it is skipped here, while '-' is left to from_chars. " +12 "
    // gives 12, and "12abc", "" and "++1" give nothing.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The emptiness test also catches an all-blank field. A value beyond long long gives an error
    // code and so nothing.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> ParseFloat(const CString& text)
{
    std::string_view s = Trimmed(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    // The text is parsed as double so that a value above the float range is caught: "1e39" is
    // finite as a double but larger than float's maximum, so it is refused rather than cast to
    // infinity.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) ||
        std::fabs(v) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(v);
}

CString FormatFloat(float value)
{
    CString s;
    s.Format("%.6g", static_cast<double>(value));
    return s;
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::uint8_t& value, int min, int max)
{
    const CString range = Between("an integer", min, max);
    ExchangeInteger(dx, edit, value, min, max, range, range);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::int32_t& value)
{
    ExchangeInteger(dx, edit, value, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max(), "Please enter an integer.", "");
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::int32_t& value, std::int32_t min, std::int32_t max)
{
    ExchangeInteger(dx, edit, value, min, max, "Please enter an integer.", Between("an integer", min, max));
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::uint32_t& value)
{
    // A minimum of 0 makes negative text fail the type check with the "positive integer" prompt.
    ExchangeInteger(dx, edit, value, 0, std::numeric_limits<std::uint32_t>::max(), "Please enter a positive integer.",
                    "");
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::uint32_t& value, std::uint32_t min, std::uint32_t max)
{
    ExchangeInteger(dx, edit, value, min, max, "Please enter a positive integer.", Between("an integer", min, max));
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, float& value)
{
    // This covers the full finite float range, so only unparsable or non-finite text is refused.
    DDX_Text(dx, edit, value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, float& value, float min, float max)
{
    if (!dx.Saving()) {
        Show(edit, QString::fromUtf8(FormatFloat(value).GetString()));
        return;
    }
    if (dx.Failed()) return;
    std::optional<float> v = ParseFloat(CString(edit->text().toStdString()));
    if (!v) {
        dx.Fail(edit, "Please enter a number.");
        return;
    }
    // The bounds are printed with FormatFloat: 0 and 5 give "between 0 and 5".
    if (*v < min || *v > max) {
        CString prompt;
        prompt.Format("Please enter a number between %s and %s.", FormatFloat(min).GetString(),
                      FormatFloat(max).GetString());
        dx.Fail(edit, prompt);
        return;
    }
    float parsed = *v;
    dx.Defer([&value, parsed] { value = parsed; });
}

void DDX_Check(CDataExchange& dx, QAbstractButton* box, int& value)
{
    if (!dx.Saving()) {
        box->setChecked(value != 0);
        return;
    }
    // A check box is never refused, but its value is still queued so that it lands at Commit along
    // with the fields.
    int checked = box->isChecked() ? 1 : 0;
    dx.Defer([&value, checked] { value = checked; });
}
