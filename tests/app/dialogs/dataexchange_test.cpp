// The typed field exchange of the dialog base: what each member type accepts,
// the one prompt of a refusal, the focus and the members left alone.
#include "dialogtestsupport.h"

#include "app/dialogs/dataexchange.h"
#include "app/dialogs/dialognumbers.h"

#include <QGridLayout>

#include <gtest/gtest.h>

#include <climits>

namespace {

// A dialog with one field of each member type, the ranged ones among them.
class FieldsDlg : public CImageDlg {
public:
    // Six edits fill grid rows 0 to 5. edits[i] is the field that DoDataExchange pairs with the
    // i-th member below, and the tests address each field by that same index.
    FieldsDlg() : CImageDlg("fields")
    {
        auto* grid = new QGridLayout;
        for (int i = 0; i < 6; ++i) {
            edits[i] = MakeEdit();
            AddRow(grid, i, "field", edits[i]);
        }
        SetContent(grid);
    }
    // Every member starts at 7, so a member still at 7 after the modal run was not written; "7 7 7
    // 7 7 7" means the exchange assigned nothing.
    std::uint8_t byte = 7;
    std::int32_t integer = 7;
    std::int32_t ranged = 7;  // 1..50
    std::uint32_t positive = 7;
    float real = 7;
    std::uint8_t byteRanged = 7;  // 1..255
    QLineEdit* edits[6];

protected:
    // The fields are exchanged in this order. The test of several refusals expects the prompt and
    // focus of the earliest refused field, field 2, although field 4 is refused as well.
    void DoDataExchange(CDataExchange& dx) override
    {
        DDX_Text(dx, edits[0], byte);
        DDX_Text(dx, edits[1], integer);
        // The two numbers bound the member inclusively: the cases accept 50, refuse 0 and 51, and
        // the prompt names both bounds.
        DDX_Text(dx, edits[2], ranged, 1, 50);
        DDX_Text(dx, edits[3], positive);
        DDX_Text(dx, edits[4], real);
        // Field 0 takes the whole 0..255 of the byte, but this field also refuses 0, along with
        // 256 and non-numbers, and its prompt names 1 and 255.
        DDX_Text(dx, edits[5], byteRanged, 1, 255);
    }
};

// Prints the six members in declaration order, separated by single spaces. The float goes through
// FormatFloat, so 1000.0f reads "1000" and -0.5f reads "-0.5", as in the expected strings.
std::string Members(const FieldsDlg& d)
{
    return std::to_string(d.byte) + " " + std::to_string(d.integer) + " " + std::to_string(d.ranged) + " " +
           std::to_string(d.positive) + " " + FormatFloat(d.real).str() + " " + std::to_string(d.byteRanged);
}

} // namespace

// Each case opens a fresh dialog, types into one field, moves the focus to field 0 and presses OK
// inside the modal loop. A refusal must show exactly one prompt, keep the dialog open and write no
// member; an acceptance must close with IDOK and change only the typed member.
TEST(DataExchange, EachTypeAcceptsItsValuesAndRefusesTheRestWithOnePrompt)
{
    struct Case {
        int field;
        const char* typed;
        const char* prompt;   // null: accepted
        const char* members;  // after OK when accepted
    };
    // 2147483648 is one past INT_MAX, so the int32 field refuses it while the spaced " -2147483648
    // " and "+12" pass. 4294967295 fits the uint32 field and -1 does not. 1e39 lies beyond the
    // float range, and a comma is not taken as a decimal point.
    const Case cases[] = {
        {0, "255", nullptr, "255 7 7 7 7 7"},
        {0, "0", nullptr, "0 7 7 7 7 7"},
        {0, "256", "Please enter an integer between 0 and 255.", nullptr},
        {0, "-1", "Please enter an integer between 0 and 255.", nullptr},
        {0, "x", "Please enter an integer between 0 and 255.", nullptr},
        {0, "", "Please enter an integer between 0 and 255.", nullptr},
        {1, " -2147483648 ", nullptr, "7 -2147483648 7 7 7 7"},
        {1, "+12", nullptr, "7 12 7 7 7 7"},
        {1, "2147483648", "Please enter an integer.", nullptr},
        {1, "1.5", "Please enter an integer.", nullptr},
        {2, "50", nullptr, "7 7 50 7 7 7"},
        {2, "0", "Please enter an integer between 1 and 50.", nullptr},
        {2, "51", "Please enter an integer between 1 and 50.", nullptr},
        {3, "4294967295", nullptr, "7 7 7 4294967295 7 7"},
        {3, "-1", "Please enter a positive integer.", nullptr},
        {4, "1e3", nullptr, "7 7 7 7 1000 7"},
        {4, "1.", nullptr, "7 7 7 7 1 7"},
        {4, "-.5", nullptr, "7 7 7 7 -0.5 7"},
        {4, "nan", "Please enter a number.", nullptr},
        {4, "inf", "Please enter a number.", nullptr},
        {4, "-infinity", "Please enter a number.", nullptr},
        {4, "1e39", "Please enter a number.", nullptr},
        {4, "", "Please enter a number.", nullptr},
        {4, "1,5", "Please enter a number.", nullptr},
        {5, "0", "Please enter an integer between 1 and 255.", nullptr},
        {5, "256", "Please enter an integer between 1 and 255.", nullptr},
        {5, "x", "Please enter an integer between 1 and 255.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " typed \"" + c.typed + "\"");
        MessageLog log;
        FieldsDlg dlg;
        bool stillOpen = false;
        QWidget* focus = nullptr;
        // The answer runs while DoModal is in its loop. What must be observed with the dialog open
        // is saved into stillOpen and focus for the checks after DoModal returns.
        ModalAnswer answer([&](CImageDlg&) {
            Type(dlg.edits[c.field], c.typed);
            dlg.edits[0]->setFocus();  // the focus elsewhere before OK
            dlg.m_btnOK->click();
            // A refusal leaves the dialog shown and not accepted. Only then is Cancel pressed,
            // which is why the refused cases end with IDCANCEL.
            stillOpen = dlg.isVisible() && dlg.result() != QDialog::Accepted;
            focus = dlg.focusWidget();
            if (stillOpen) dlg.m_btnCancel->click();
        });
        const int result = dlg.DoModal();
        if (c.prompt) {
            ASSERT_EQ(log.texts.size(), 1u);
            EXPECT_EQ(log.texts[0], c.prompt);
            EXPECT_TRUE(stillOpen);
            // The focus moves to the refused field even though field 0 held it at OK, and the next
            // line expects the field's whole text to be selected.
            EXPECT_EQ(focus, dlg.edits[c.field]);
            EXPECT_EQ(dlg.edits[c.field]->selectedText(), dlg.edits[c.field]->text());
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(Members(dlg), "7 7 7 7 7 7");  // nothing assigned, Cancel keeps it so
        } else {
            EXPECT_TRUE(log.texts.empty());
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(Members(dlg), c.members);
        }
    }
}

// Field 1 holds a valid value, field 2 is out of its range and field 4 is not a number; only field
// 2 is reported.
TEST(DataExchange, OnlyTheFirstRefusedFieldIsReported)
{
    MessageLog log;
    FieldsDlg dlg;
    QWidget* focus = nullptr;
    ModalAnswer answer([&](CImageDlg&) {
        Type(dlg.edits[1], "12");
        Type(dlg.edits[2], "99");
        Type(dlg.edits[4], "nan");
        dlg.m_btnOK->click();
        focus = dlg.focusWidget();
    });
    // No Cancel is pressed here, yet the test expects IDCANCEL once the answer returns with the
    // dialog still open.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Please enter an integer between 1 and 50.");
    EXPECT_EQ(focus, dlg.edits[2]);
    EXPECT_EQ(dlg.integer, 7);  // accepted fields wait for the others
}

// Six significant digits with trailing zeros dropped: 0.572938681 rounds to 0.572939, 2.0 prints
// "2", and 1e12 switches to exponent form.
TEST(DataExchange, FloatsShowSixSignificantDigits)
{
    EXPECT_EQ(FormatFloat(0.572938681f), "0.572939");
    EXPECT_EQ(FormatFloat(12.345f), "12.345");
    EXPECT_EQ(FormatFloat(1.23f), "1.23");
    EXPECT_EQ(FormatFloat(2.0f), "2");
    EXPECT_EQ(FormatFloat(-0.01f), "-0.01");
    EXPECT_EQ(FormatFloat(1e12f), "1e+12");
}

// 0.01f is about 0.00999999978; times 1000 that is 9.99999978, truncated toward zero to 9, and to
// -9 for the negative. 12.345f times 1000 lies just above 12345. 3e9 in thousandths is past the
// int range and clamps to INT_MAX or INT_MIN.
TEST(DataExchange, MilliTruncatesTheDoubleProductAndSaturates)
{
    EXPECT_EQ(Milli(0.01f), 9);  // 0.01f is just below 0.01
    EXPECT_EQ(Milli(-0.01f), -9);
    EXPECT_EQ(Milli(12.345f), 12345);
    EXPECT_EQ(Milli(1.23f), 1230);
    EXPECT_EQ(Milli(3e9f), INT_MAX);
    EXPECT_EQ(Milli(-3e9f), INT_MIN);
}
