// The window's register: every operation it carries out is recorded; a past
// configuration comes back into the editor, is compared with it in the
// editor's words and written through the usual write.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "app/main_window.h"
#include "app/window_register.h"
#include "register/local_register.h"
#include "sim_versions.h"
#include "sim_window.h"
#include "ui/register_dialog.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

std::string Fixture(const char* name) {
  QFile file(QString(TW_FIXTURES_DIR) + "/" + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

class WindowRegisterTest : public TSimWindowTest {
 protected:
  void SetUp() override {
    TSimOptions options = SimVersions(1, 2, 1, 6);
    options.Paced = false;
    options.Image = Fixture("kx22_full.bin");
    Start(options);
    FWindow->UseRegisterSettings(FDir.filePath("settings.ini"));
  }
  std::vector<TRegisterRecord> Records() {
    return TLocalRegister(DefaultRegisterPath()).List({});
  }
  // Opens the register view; `act` looks at it and picks.
  void Browse(const std::function<void(TfrmRegister&)>& act) {
    FPrompts.OnExec = [&](QDialog& dialog) {
      auto& view = dynamic_cast<TfrmRegister&>(dialog);
      act(view);
      return view.result();
    };
    FWindow->btnRegister->click();
    FPrompts.OnExec = {};
  }
  static void Pick(TfrmRegister& view, const std::string& id, QPushButton* button) {
    for (int row = 0; row < static_cast<int>(view.Records().size()); ++row)
      if (view.Records()[static_cast<std::size_t>(row)].Id == id) view.tblRecords->selectRow(row);
    ASSERT_EQ(view.Selected()->Id, id);
    button->click();
  }

  QTemporaryDir FDir;
};

TEST_F(WindowRegisterTest, APastConfigurationComesBackIntoTheEditorAndTheDevice) {
  ConnectAndLogIn();
  const std::size_t before = Records().size();
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return Records().size() == before + 1; }));
  const TRegisterRecord read = Records().front();
  EXPECT_EQ(read.Operation, "read");
  EXPECT_EQ(read.Outcome, "ok");
  EXPECT_EQ(read.Object, "Объект7");

  // An edit written to the device: the device now holds another period.
  nlohmann::ordered_json edited = nlohmann::ordered_json::parse(FWindow->Config()->ToJson());
  edited["period"] = 3;
  ASSERT_TRUE(FWindow->Config()->FromJson(edited.dump()));
  FWindow->btnConfigSave->click();
  ASSERT_TRUE(WaitUntil([&] { return Records().size() == before + 2; }));
  EXPECT_EQ(Records().front().Operation, "write");
  EXPECT_NE(FSim->LastWrittenImage(), Fixture("kx22_full.bin"));

  // The device's records are offered by its object number; the read is compared.
  Browse([&](TfrmRegister& view) {
    EXPECT_EQ(view.edtObject->text(), U("Объект7"));
    EXPECT_EQ(view.Records().size(), 2u);
    EXPECT_EQ(view.tblRecords->rowCount(), 2);
    Pick(view, read.Id, view.btnCompare);
  });
  const std::vector<QString> compared = FPrompts.Texts("information");
  ASSERT_FALSE(compared.empty());
  EXPECT_TRUE(compared.back().contains(U("Период теста: 12 час. → 3 час."))) << compared.back().toStdString();

  // Opened, it differs from what the device holds: the write button is tinted.
  Browse([&](TfrmRegister& view) { Pick(view, read.Id, view.btnOpen); });
  EXPECT_EQ(nlohmann::ordered_json::parse(FWindow->Config()->ToJson())["period"], 12);
  EXPECT_TRUE(WaitUntil([&] { return FWindow->IsSaveTinted(); }));
  EXPECT_TRUE(FWindow->Origin().Source.startsWith(U("реестр, запись ")));

  // Written back after the question (the editor's unsaved state is not
  // saved to a file): the device holds the image it was read with.
  FPrompts.Answers = {false, true};
  Browse([&](TfrmRegister& view) { Pick(view, read.Id, view.btnWrite); });
  EXPECT_TRUE(FPrompts.Shown("confirm", U("Записать конфигурацию из реестра в прибор?")));
  ASSERT_TRUE(WaitUntil([&] { return Records().size() == before + 3; }));
  EXPECT_EQ(FSim->LastWrittenImage(), Fixture("kx22_full.bin"));
  EXPECT_TRUE(WaitUntil([&] { return !FWindow->IsSaveTinted(); }));
}

TEST_F(WindowRegisterTest, SettingsNameTheTechnicianAndAreKeptAcrossARestart) {
  bool settingsShown = false;
  FPrompts.OnExec = [&](QDialog& dialog) {
    if (auto* settings = dynamic_cast<TfrmRegisterSettings*>(&dialog)) {
      settingsShown = true;
      settings->edtShared->setText("http://example.org/register");
      EXPECT_FALSE(settings->btnOk->isEnabled()) << "only a postgresql:// address";
      settings->edtShared->clear();
      EXPECT_TRUE(settings->btnOk->isEnabled());
      settings->edtTechnician->setText(U("Кузнецова"));
      return static_cast<int>(QDialog::Accepted);
    }
    // The register view: its settings button first, then closed.
    auto& view = dynamic_cast<TfrmRegister&>(dialog);
    if (!settingsShown) view.btnSettings->click();
    return view.result();
  };
  FWindow->btnRegister->click();
  FPrompts.OnExec = {};
  ASSERT_TRUE(settingsShown);

  // A new window with the same settings: the next read is hers.
  FWindow = std::make_unique<TfrmMain>(&FPrompts, [this] { return FPorts; });
  FWindow->UseRegisterSettings(FDir.filePath("settings.ini"));
  ConnectAndLogIn();
  const std::size_t before = Records().size();
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return Records().size() == before + 1; }));
  EXPECT_EQ(Records().front().Technician, "Кузнецова");
}

}  // namespace
