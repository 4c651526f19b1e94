// CPaletteDlg: the palette of a picture as a grid of colour cells. Entries
// (or their alpha) are edited through the colour chooser; a palette can be
// loaded from a JASC or RIFF palette file and saved as a RIFF palette; the
// load option says how the command applies a changed palette.
#pragma once

#include "app/dialogs/imagedlg.h"
#include "platform/base/colour.h"
#include "platform/base/geometry.h"

#include <functional>

class QCheckBox;
class QLabel;

class CPaletteDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CPaletteDlg(QWidget* parent = nullptr);

    int m_nSelected = -1;
    int m_nLoadOption = 1;  // 1 maintain indexes, 2 nearest colour, 3 error diffusion
    int m_bChanged = 0;     // an entry was edited or a file was read
    int m_nGap = 1;
    int m_nCellHeight = 11;
    int m_nCellWidth = 11;
    int m_nTop = 14;
    int m_nLeft = 14;
    int m_nColumns = 16;
    int m_nNumColors = 0;       // preset by the command, at most 256
    RGBQUAD m_palette[256] = {};  // blue, green, red, alpha
    int m_bEditAlpha = 0;

    QLabel* m_info;
    QButtonGroup* m_radiosLoad;
    CIconButton* m_btnLoad;
    CIconButton* m_btnSave;
    QCheckBox* m_checkEditAlpha;
    QWidget* m_grid;  // at the dialog's origin: its points are client points

    void OnLoadPalette();
    void OnSavePalette();
    // Reads or writes the file at path, with the messages of the dialog.
    void LoadPaletteFile(const CString& path);
    void SavePaletteFile(const CString& path);

    // The cell of entry i, right and bottom exclusive.
    CRect CellRect(int i) const;
    // The entry under a client point; -1 for none.
    int HitTest(int x, int y) const;
    // The colour a cell is painted with: the entry, or the grey of its alpha
    // while alpha is edited.
    COLORREF CellColor(int i) const;
    void OnMouseMove(int x, int y);
    void OnDoubleClick(int x, int y);
    void PaintGrid(class QPainter& painter) const;

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;

private:
    void Changed();
};

// The file prompt of the palette dialog ("*.pal", "*.*"). True with the
// chosen path in fileName when the user pressed OK.
bool PromptPaletteFile(CString& fileName, bool open, unsigned flags);
using PromptPaletteFileHook = std::function<bool(CString& fileName, bool open)>;
PromptPaletteFileHook SetPromptPaletteFileHook(PromptPaletteFileHook hook);
