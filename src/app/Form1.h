// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window, TForm1: every control at its fixed place in a 1035 x 701 client area (scrolled
// when the window is smaller), the three command buttons and the Close button, and the views of
// the program's board, charts, pictures and labels.
//
// A window made over a mutable program is the interactive window: its first activation runs
// FormActivate, its buttons press commands. A window made over a const program only shows it (the
// batch driver's PNG rendering): nothing in it changes the program.

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>

#include "simulation/Program.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QScrollArea;

namespace necksim {

class TBoardGrid;
class TChartView;
class TCommandHost;
class TGlyphButton;
class TPictureView;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(TProgram& program, QWidget* parent = nullptr);
  explicit TForm1(const TProgram& program, QWidget* parent = nullptr);
  ~TForm1() override;

  // The whole layout, 1035 x 701 pixels, whatever the window's size.
  QWidget* ClientArea() const { return Client; }
  QScrollArea* Scroller() const { return Scroll; }
  TGlyphButton* BitBtn1() const { return Buttons[0]; }  // Close
  TGlyphButton* BitBtn2() const { return Buttons[1]; }  // heterogeneity
  TGlyphButton* BitBtn3() const { return Buttons[2]; }  // relaxation curve
  TGlyphButton* BitBtn4() const { return Buttons[3]; }  // Execute
  TBoardGrid* StringGrid1() const { return Grid; }
  TChartView* Chart(int number) const { return Charts.at(static_cast<std::size_t>(number - 1)); }
  TPictureView* Image1() const { return Specimen; }
  TPictureView* Image2() const { return Notices; }
  QLabel* Label(int number) const { return Labels.at(static_cast<std::size_t>(number - 1)); }
  QGroupBox* RadioGroup1() const { return ModeGroup; }
  QRadioButton* ModeItem(int index) const { return Modes.at(static_cast<std::size_t>(index)); }

  // Brings every view up to the program: charts whose series moved, pictures, labels, board.
  void Sync();
  // Presses a command button's command: the busy cursor, Esc to stop, then the error box if any.
  void RunCommand(TCommand command);
  bool CommandRunning() const;
  bool SaveStateTo(const QString& path) const;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TForm1(const TProgram& view, TProgram* program, QWidget* parent);
  void CreateControls();
  void FormCreate();
  void ConnectControls();
  void ChooseWindowSize();
  void Activate();
  void SaveState();
  void RestoreDefaults();

  const TProgram& View;
  TProgram* Program;  // null for a view-only window
  QScrollArea* Scroll = nullptr;
  QWidget* Client = nullptr;
  std::array<TGlyphButton*, 4> Buttons{};
  TBoardGrid* Grid = nullptr;
  std::array<TChartView*, 4> Charts{};
  TPictureView* Specimen = nullptr;
  TPictureView* Notices = nullptr;
  std::array<QLabel*, 5> Labels{};
  QGroupBox* ModeGroup = nullptr;
  std::array<QRadioButton*, 3> Modes{};
  QButtonGroup* ModeButtons = nullptr;
  TCommandHost* Host = nullptr;
  std::uint64_t SeenLabelRevision = 0;
  bool Shown = false;
};

}  // namespace necksim
