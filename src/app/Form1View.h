// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as it shows a program: every control at its fixed place in a 1035 x 701 client
// area (scrolled when the window is smaller), the three command buttons and the Close button, and
// the views of the program's board, charts, pictures and labels, brought up to the program by
// Sync. Nothing in it changes the program; the batch driver renders its PNGs through it.
// TForm1 builds the interactive window on it.

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/ChartLabels.h"
#include "simulation/Program.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QScrollArea;

namespace necksim {

class TBoardGridView;
class TChartView;
class TGlyphButton;
class TPictureView;

class TForm1View : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1View(const TProgram& program, QWidget* parent = nullptr);
  ~TForm1View() override;

  // The whole layout, 1035 x 701 pixels, whatever the window's size.
  QWidget* ClientArea() const { return Client; }
  QScrollArea* Scroller() const { return Scroll; }
  TGlyphButton* BitBtn1() const { return Buttons[0]; }  // Close
  TGlyphButton* BitBtn2() const { return Buttons[1]; }  // heterogeneity
  TGlyphButton* BitBtn3() const { return Buttons[2]; }  // relaxation curve
  TGlyphButton* BitBtn4() const { return Buttons[3]; }  // Execute
  TBoardGridView* StringGrid1() const { return Grid; }
  TChartView* Chart(int number) const { return Charts.at(static_cast<std::size_t>(number - 1)); }
  TPictureView* Image1() const { return Specimen; }
  TPictureView* Image2() const { return Notices; }
  QLabel* Label(int number) const;
  QGroupBox* RadioGroup1() const { return ModeGroup; }
  QRadioButton* ModeItem(int index) const { return Modes.at(static_cast<std::size_t>(index)); }

  // Brings every view up to the program: charts whose series moved, pictures, labels, board.
  void Sync();
  // The state as JSON, written atomically (see SaveFile.h); false with `reason` when it could not
  // be.
  bool SaveStateTo(const QString& path, QString* reason = nullptr) const;

 protected:
  static constexpr QSize LayoutSize{1035, 701};  // where the controls reach, pixels
  // Makes the board's grid as a child of the client area, at its place in the creation order.
  using TGridMaker = std::function<TBoardGridView*(QWidget* client)>;
  TForm1View(const TProgram& program, const TGridMaker& makeGrid, QWidget* parent);
  void showEvent(QShowEvent* event) override;
  QButtonGroup* ModeChoice() const { return ModeButtons; }

 private:
  void CreateControls(const TGridMaker& makeGrid);
  void FormCreate();
  void ConnectControls();

  const TProgram& View;
  QScrollArea* Scroll = nullptr;
  QWidget* Client = nullptr;
  std::array<TGlyphButton*, 4> Buttons{};
  TBoardGridView* Grid = nullptr;
  std::array<TChartView*, ChartCount> Charts{};
  TPictureView* Specimen = nullptr;
  TPictureView* Notices = nullptr;
  std::unique_ptr<TChartLabels> Captions;  // Label1 .. Label5 on Chart3
  QGroupBox* ModeGroup = nullptr;
  std::array<QRadioButton*, 3> Modes{};
  QButtonGroup* ModeButtons = nullptr;
  bool Shown = false;
};

}  // namespace necksim
