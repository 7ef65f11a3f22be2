// The main window's menu tree, its captions per language and the language commands.
#include "shell/ui/mainmenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/programstate.h"
#include "foundation/settings.h"
#include "foundation/ui/reportviewer.h"
#include "foundation/desktopsettings.h"
#include "shell/ui/mainwindow.h"
#include "shell/familymenutexts.h"
#include "shell/menutexts.h"
#include "tests/support/testsupport.h"
#include "tests/xbase/dbfimage_test.h"
#include "xbase/access/tablehost.h"
#include "xbase/access/ui/browsewindow.h"

namespace qorva {
namespace {

// The ten language numbers the tests walk through, in the same order as the language items in the
// Help menu's language submenu; the hotkey, caption and access key tests each loop over all of
// them.
const int32_t kLanguages[] = {LangGerman,     LangEnglish,  LangFrench, LangItalian, LangSwedish,
                              LangPortuguese, LangRomanian, LangKorean, LangSpanish, LangChinese};

// Each test gets its own MainWindow, built on freshly reset settings and menu texts, so a language
// a test switches to never carries into the next test.
class MainMenu : public ::testing::Test {
 protected:
  // Settings and both text sets are reset before the window is made because the window takes its
  // captions from them while it is built; the tests then expect the German captions until a
  // language is set.
  void SetUp() override {
    InitAllSettings();
    InitMenuTexts();
    InitFamilyMenuTexts();
    form = std::make_unique<MainWindow>();
  }
  // The window is destroyed before the texts are reset, and the texts are reset again so the next
  // test's SetUp and any code outside this fixture find the start language.
  void TearDown() override {
    form.reset();
    InitMenuTexts();
    InitFamilyMenuTexts();
  }
  // Finds an action by object name anywhere under the window, including the actions that stand for
  // submenus; a missing name records a non-fatal failure that names it and returns nullptr, so
  // callers that dereference the result need their own ASSERT first.
  QAction* item(const char* name) const {
    auto* a = form->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  // A submenu is looked up as a QMenu first, because its caption is the menu's title; any other
  // name goes through item(), and a name that is neither gives an empty string after item() has
  // reported it.
  QString caption(const char* name) const {
    if (auto* m = form->findChild<QMenu*>(name)) return m->title();
    QAction* a = item(name);
    return a ? a->text() : QString();
  }
  // Every item's caption, by name.
  std::map<std::string, QString> captions() const {
    // Keyed by object name, so the comparison in NumbersWithoutALanguageChangeNoCaption is
    // independent of child order.
    std::map<std::string, QString> m;
    for (QAction* a : form->findChildren<QAction*>())
      if (a->objectName().contains("Action") || a->objectName().endsWith("Menu")) m[a->objectName().toStdString()] = a->text();
    return m;
  }
  // Owned by the fixture and destroyed in TearDown; actions created with it as parent go with it.
  std::unique_ptr<MainWindow> form;
};

// Item, the menu that holds it ("mainMenuBar" for the menu bar).
const std::vector<std::pair<const char*, const char*>> kTree = {
    {"fileMenu", "mainMenuBar"},
    {"fileNewAction", "fileMenu"},
    {"fileOpenAction", "fileMenu"},
    {"fileOpenTableAction", "fileMenu"},
    {"fileSaveAction", "fileMenu"},
    {"fileSaveAsAction", "fileMenu"},
    {"filePrintAction", "fileMenu"},
    {"filePrinterSetupAction", "fileMenu"},
    {"fileSettingsAction", "fileMenu"},
    {"recentFileAction1", "fileMenu"},
    {"recentFileAction2", "fileMenu"},
    {"recentFileAction3", "fileMenu"},
    {"recentFileAction4", "fileMenu"},
    {"fileExitAction", "fileMenu"},
    {"editMenu", "mainMenuBar"},
    {"editInputSequenceAction", "editMenu"},
    {"editDrawingTextAction", "editMenu"},
    {"editMaterialAction", "editMenu"},
    {"editApplicationAction", "editMenu"},
    {"editDimensionsAction", "editMenu"},
    {"editPreDesignAction", "editMenu"},
    {"viewMenu", "mainMenuBar"},
    {"viewPrintoutAction", "viewMenu"},
    {"viewQuick1Action", "viewMenu"},
    {"viewQuick3Action", "viewMenu"},
    {"viewForceTravelAction", "viewMenu"},
    {"viewGoodmanAction", "viewMenu"},
    {"viewHaighGoodmanAction", "viewMenu"},
    {"stressMenu", "viewMenu"},
    {"tensileStrengthDiagramAction", "stressMenu"},
    {"bendingStressDiagramAction", "stressMenu"},
    {"viewProductionDrawingAction", "viewMenu"},
    {"viewErrorMessagesAction", "viewMenu"},
    {"cadMenu", "mainMenuBar"},
    {"cadProductionDrawingAction", "cadMenu"},
    {"cadChooseViewAction", "cadMenu"},
    {"databaseMenu", "mainMenuBar"},
    {"databaseMaterialAction", "databaseMenu"},
    {"documentMenu", "mainMenuBar"},
    {"documentDrawingDataAction", "documentMenu"},
    {"documentShowChangesAction", "documentMenu"},
    {"documentPrintChangesAction", "documentMenu"},
    {"documentNewChangeAction", "documentMenu"},
    {"documentEditLastChangeAction", "documentMenu"},
    {"documentDeleteLastChangeAction", "documentMenu"},
    {"documentLinksAction", "documentMenu"},
    {"excelMenu", "mainMenuBar"},
    {"excelStartAction", "excelMenu"},
    {"excelExportAction", "excelMenu"},
    {"excelImportAction", "excelMenu"},
    {"excelPrintoutAction", "excelMenu"},
    {"helpMenu", "mainMenuBar"},
    {"helpManualAction", "helpMenu"},
    {"helpPictureAction", "helpMenu"},
    {"helpErrorMessagesAction", "helpMenu"},
    {"helpProgramPageAction", "helpMenu"},
    {"helpDemoAction", "helpMenu"},
    {"languageMenu", "helpMenu"},
    {"languageGermanAction", "languageMenu"},
    {"languageEnglishAction", "languageMenu"},
    {"languageFrenchAction", "languageMenu"},
    {"languageItalianAction", "languageMenu"},
    {"languageSwedishAction", "languageMenu"},
    {"languagePortugueseAction", "languageMenu"},
    {"languageRomanianAction", "languageMenu"},
    {"languageKoreanAction", "languageMenu"},
    {"languageSpanishAction", "languageMenu"},
    {"languageChineseAction", "languageMenu"},
    {"helpHomepageAction", "helpMenu"},
    {"helpSystemInfoAction", "helpMenu"},
    {"helpAboutAction", "helpMenu"},
};

// Checks the tree in kTree, then the exact order of the bar and of the File menu, the File
// shortcuts and the hidden recent-file items.
TEST_F(MainMenu, EveryItemSitsUnderItsMenu) {
  // The bar must be found by name and must also be the one the window reports as its menu bar, so
  // the menus hang on the bar that is shown.
  auto* bar = form->findChild<QMenuBar*>("mainMenuBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(form->menuBar(), bar);
  // Each pair is checked on its own trace: the item exists and is among its parent's direct
  // actions, so an item placed in the wrong menu fails even if its name is right.
  for (const auto& [name, parent] : kTree) {
    SCOPED_TRACE(name);
    QAction* a = item(name);
    ASSERT_NE(a, nullptr);
    const QList<QAction*> siblings = std::string(parent) == "mainMenuBar"
                                         ? bar->actions()
                                         : form->findChild<QMenu*>(parent)->actions();
    EXPECT_TRUE(siblings.contains(a));
  }
  // Bar order and File order: the recent files and their separator right before Exit.
  QStringList top;
  // The bar order is compared by object name, so it does not depend on the language of the
  // captions.
  for (QAction* a : bar->actions()) top << a->objectName();
  EXPECT_EQ(top.join(","), "fileMenu,editMenu,viewMenu,cadMenu,databaseMenu,documentMenu,excelMenu,helpMenu");
  // Separators without an object name appear as "-", and every other entry appears by its name,
  // whether it is an item or a named separator; this pins the recent files and
  // recentFilesSeparator directly before Exit.
  QStringList file;
  for (QAction* a : form->findChild<QMenu*>("fileMenu")->actions())
    file << (a->isSeparator() && a->objectName().isEmpty() ? "-" : a->objectName());
  EXPECT_EQ(file.join(","),
            "fileNewAction,fileOpenAction,fileOpenTableAction,fileSaveAction,fileSaveAsAction,N4,filePrintAction,"
            "filePrinterSetupAction,N3,fileSettingsAction,-,recentFileAction1,recentFileAction2,recentFileAction3,recentFileAction4,recentFilesSeparator,fileExitAction");

  // Only the first and fourth recent-file items are checked, as the two ends of the Shift+F1 to
  // Shift+F4 run.
  const std::pair<const char*, QKeySequence> keys[] = {
      {"fileNewAction", QKeySequence(Qt::CTRL | Qt::Key_N)},  {"fileOpenAction", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"fileSaveAction", QKeySequence(Qt::CTRL | Qt::Key_S)}, {"filePrintAction", QKeySequence(Qt::CTRL | Qt::Key_P)},
      {"recentFileAction1", QKeySequence(Qt::SHIFT | Qt::Key_F1)},  {"recentFileAction4", QKeySequence(Qt::SHIFT | Qt::Key_F4)},
  };
  // item() reports a missing name; the shortcut comparison here assumes each listed name exists.
  for (const auto& [name, key] : keys) EXPECT_EQ(item(name)->shortcut(), key) << name;
  // No recent file yet: the four items and their separator are hidden.
  for (const char* name : {"recentFileAction1", "recentFileAction2", "recentFileAction3", "recentFileAction4", "recentFilesSeparator"})
    EXPECT_FALSE(item(name)->isVisible()) << name;
}

// The captions of the German and English menus, and the fixed ones that no language changes.
TEST_F(MainMenu, GermanAndEnglishCaptions) {
  // Caption application runs with no current file name set.
  programState.CurrentFileName.clear();
  // Applying the captions again should leave the start language's captions in place, which the
  // German pass below checks.
  ApplyMenuCaptions(*form);  // as the window's creation does once the program identity is set
  struct Row {
    const char* name;
    const char* german;
    const char* english;
  };
  // Items whose German and English columns are equal are the fixed captions that no language
  // switch changes.
  const Row rows[] = {
      {"fileMenu", "&Datei", "&File"},
      {"fileNewAction", "&Neu...", "&New..."},
      {"fileOpenAction", "Ö&ffnen...", "&Open..."},
      {"fileOpenTableAction", "Öffnen... (&Tabelle)", "Open... (&Table)"},
      {"fileSaveAction", "&Speichern...", "&Save..."},
      {"fileSaveAsAction", "Speichern &Unter...", "Save &As..."},
      {"filePrintAction", "&Drucken...", "&Print..."},
      {"filePrinterSetupAction", "Druckereinstellung", "Printer Setup"},
      {"fileSettingsAction", "E&instellungen", "S&ettings"},
      {"fileExitAction", "&Beenden", "E&xit"},
      {"editMenu", "&Bearbeiten", "&Edit"},
      {"editInputSequenceAction", "&Neu...", "&New..."},
      {"editDrawingTextAction", "Te&xt", "Te&xt"},
      {"editMaterialAction", "&Werkstoff", "&Material"},
      {"editApplicationAction", "&Anwendung", "A&pplication"},
      {"editDimensionsAction", "Na&chrechnung", "&Recalculation"},
      {"editPreDesignAction", "&Vorauslegung", "Pr&e-Dimensioning"},
      {"viewMenu", "&Ansicht", "&View"},
      {"viewPrintoutAction", "&Ausdruck", "&Printout"},
      {"viewQuick1Action", "Quick &1", "Quick &1"},
      {"viewQuick3Action", "Quick &3", "Quick &3"},
      {"viewForceTravelAction", "&Federkennlinie F-s", "&Load deflection curve of spring F-s"},
      {"viewGoodmanAction", "&Goodman-Diagramm", "&Goodman diagram"},
      {"viewHaighGoodmanAction", "&Haigh-Goodman-Diagramm", "&Haigh-Goodman diagram"},
      {"stressMenu", "S&pannung", "Str&ess"},
      {"tensileStrengthDiagramAction", "Rm = f (t)", "Rm = f (t)"},
      {"bendingStressDiagramAction", "Sigma b = f (t)", "Sigma b = f (t)"},
      {"viewProductionDrawingAction", "F&ertigungszeichnung", "P&roduction drawing"},
      {"viewErrorMessagesAction", "Feh&lermeldungen", "Err&or messages"},
      {"cadMenu", "&CAD", "&CAD"},
      {"cadProductionDrawingAction", "&Fertigungszeichnung", "&Production drawing"},
      {"cadChooseViewAction", "...", "..."},
      {"databaseMenu", "Datenban&k", "&Database"},
      {"databaseMaterialAction", "&Werkstoff", "&Material"},
      {"documentMenu", "D&okument", "D&ocument"},
      {"documentDrawingDataAction", "&Zeichnungsdaten", "&Drawing data"},
      {"documentShowChangesAction", "Änderungen - &Info", "Modifications - &Info"},
      {"documentPrintChangesAction", "Änderungen - &Ausdruck", "Modifications - &Printout"},
      {"documentNewChangeAction", "&Neue Änderung", "Modification - &New"},
      {"documentEditLastChangeAction", "Letzte Änderung &bearbeiten", "&Edit previous modification"},
      {"documentDeleteLastChangeAction", "Letzte Änderung &löschen", "De&lete previous modification"},
      {"documentLinksAction", "Links", "Links"},
      {"excelMenu", "O&LE", "O&LE"},
      {"excelStartAction", "Start Excel", "Start Excel"},
      {"excelPrintoutAction", "Printout -> Excel", "Printout -> Excel"},
      {"helpMenu", "&Hilfe", "&Help"},
      {"helpManualAction", "Handbuch", "E-Manual"},
      {"helpPictureAction", "&Hilfebild", "&Auxiliary images"},
      {"helpErrorMessagesAction", "&Fehlermeldungen", "&Error messages"},
      {"helpProgramPageAction", "QORVA Info (www)", "QORVA Info (www)"},
      {"helpDemoAction", "&Demo", "&Demo"},
      {"languageMenu", "Menü &Sprache", "Menu &Language"},
      {"languageSpanishAction", "Esp&añol", "Esp&añol"},
      {"languageRomanianAction", "&Roman", "&Roman"},
      {"helpHomepageAction", "&KWENDAL Homepage", "&KWENDAL Homepage"},
      {"helpSystemInfoAction", "System Info", "System Info"},
      {"helpAboutAction", "QORVA", "QORVA"},
  };
  // German first, then English, then German again: the last pass shows that switching back
  // replaces every English caption and leaves none behind.
  for (const Row& r : rows) EXPECT_EQ(caption(r.name).toStdString(), r.german) << r.name;
  SetLanguage(*form, LangEnglish);
  for (const Row& r : rows) EXPECT_EQ(caption(r.name).toStdString(), r.english) << r.name;
  // The chosen language is stored in the desktop settings as well as applied to the captions.
  EXPECT_EQ(desktopSettings.MenuLanguage, LangEnglish);
  // The window title is expected unchanged after the switch to English, so the title does not
  // follow the menu language.
  EXPECT_EQ(form->windowTitle().toStdString(), "QORVA - Konstantkraftfeder");
  SetLanguage(*form, LangGerman);
  for (const Row& r : rows) EXPECT_EQ(caption(r.name).toStdString(), r.german) << r.name;
}

// Within one menu no two items share a hotkey letter, in every language, also once the error
// messages item carries its count.
TEST_F(MainMenu, EveryMenuGivesEachItemAHotkeyOfItsOwn) {
  // A std::function is used so the lambda can call itself for submenus; each call starts its own
  // map, so a letter only clashes with another item of the same menu, while a submenu's own
  // caption still counts among its parent's items.
  std::function<void(QWidget*, int32_t)> check = [&](QWidget* menu, int32_t lang) {
    std::map<QChar, QString> seen;
    for (QAction* a : menu->actions()) {
      // Separators and hidden items are skipped; the recent-file items are hidden while no file
      // has been opened, so their captions never take part.
      if (a->isSeparator() || !a->isVisible()) continue;
      const QString text = a->text();
      for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        // "&&" is a literal ampersand, not a hotkey marker, so both characters are passed over and
        // the scan goes on.
        if (text[i + 1] == '&') {
          ++i;
          continue;
        }
        // Keys are compared lowercased, so "&F" and "&f" clash; only the first real marker of a
        // caption counts, because of the break below. Example: "Feh&lermeldungen (0)" claims 'l'.
        const QChar key = text[i + 1].toLower();
        EXPECT_FALSE(seen.count(key)) << lang << ": " << text.toStdString() << " and "
                                      << seen[key].toStdString();
        seen[key] = text;
        break;
      }
      if (a->menu()) check(a->menu(), lang);
    }
  };
  // The error messages item is set after each language switch so the caption with its count is
  // what gets checked.
  for (int32_t lang : kLanguages) {
    SetLanguage(*form, lang);
    SetErrorMessagesItem(*form);
    check(form->findChild<QMenuBar*>(), lang);
  }
  SetLanguage(*form, LangGerman);
  SetErrorMessagesItem(*form);
  // Back in German the error messages item carries a count of 0 in parentheses after its caption.
  EXPECT_EQ(caption("viewErrorMessagesAction").toStdString(), "Feh&lermeldungen (0)");
  // The check walks the whole tree but changes no caption; the File menu item with its "&T" is
  // read back unchanged.
  EXPECT_EQ(caption("fileOpenTableAction").toStdString(), "Öffnen... (&Tabelle)");
}

// Korean and Chinese captions show their own characters (held as EUC-KR or GBK bytes they would
// show as Latin-1 garbage on any system but a Korean or Chinese Windows).
TEST_F(MainMenu, KoreanAndChineseCaptionsShowTheirCharacters) {
  // The expected captions are UTF-16 literals, so the comparison does not depend on how this
  // source file or the library code is encoded.
  struct Row {
    int32_t lang;
    const char* name;
    const char16_t* shown;
  };
  const Row rows[] = {
      {LangKorean, "fileMenu", u"\uD30C\uC77C(&F)"},
      {LangKorean, "fileExitAction", u"\uB05D\uB0B4\uAE30(&x)"},
      {LangKorean, "viewProductionDrawingAction", u"\uC0B0\uD488\uB3C4(&P)"},
      {LangKorean, "helpErrorMessagesAction", u"\uC5D0\uB7EC\uBA54\uC2DC\uC9C0(&E)"},
      {LangKorean, "viewForceTravelAction", u"\uC2A4\uD504\uB9C1 \uD2B9\uC131\uC120(&C) F-s"},
      {LangKorean, "viewHaighGoodmanAction", u"Haigh-\uAD73\uB9E8\uC120\uB3C4(&H)"},
      {LangKorean, "stressMenu", u"\uC751\uB825(&e)"},
      {LangKorean, "viewQuick1Action", u"Quick &1"},
      {LangChinese, "fileMenu", u"\u6587\u4EF6"},
      {LangChinese, "fileExitAction", u"\u9000\u51FA"},
      {LangChinese, "viewQuick3Action", u"\u5FEB\u6377\u952E &3"},
      {LangChinese, "cadProductionDrawingAction", u"\u4EA7\u54C1\u56FE\u7EB8"},
      {LangChinese, "viewErrorMessagesAction", u"\u9519\u8BEF\u4FE1\u606F"},
      {LangChinese, "helpManualAction", u"E-Manual"},
  };
  // Rows for one language follow each other; SetLanguage is called per row regardless, which also
  // checks that setting the same language twice is harmless.
  for (const Row& r : rows) {
    SetLanguage(*form, r.lang);
    EXPECT_EQ(caption(r.name), QString::fromUtf16(r.shown)) << r.name;
  }
  // The language submenu names both of its words in the script of the language.
  SetLanguage(*form, LangChinese);
  // The submenu caption is checked only at its end, a space followed by two characters of the
  // script.
  EXPECT_TRUE(caption("languageMenu").endsWith(QString::fromUtf16(u" \u8BED\u8A00")));
  // U+FFFD is the replacement character a failed conversion leaves behind; its absence shows the
  // bytes were decoded in the language's own encoding.
  EXPECT_FALSE(caption("languageMenu").contains(QChar(0xFFFD)));
}

// The Help menu's language items switch the language; Romanian has no family texts of its own.
TEST_F(MainMenu, LanguageItemsSwitchAndRomanianKeepsFamilyTexts) {
  // The items are triggered rather than calling SetLanguage directly, so the commands wired to the
  // language items are what is under test.
  item("languageEnglishAction")->trigger();
  EXPECT_EQ(desktopSettings.MenuLanguage, LangEnglish);
  EXPECT_EQ(caption("fileMenu").toStdString(), "&File");
  // Romanian has captions of its own for the general items, but the family items (force-travel
  // curve, Goodman, stress) fall back to the English captions.
  item("languageRomanianAction")->trigger();
  EXPECT_EQ(desktopSettings.MenuLanguage, LangRomanian);
  EXPECT_EQ(caption("fileMenu").toStdString(), "&Fisier");
  EXPECT_EQ(caption("fileExitAction").toStdString(), "I&esire");
  EXPECT_EQ(caption("viewForceTravelAction").toStdString(), "&Load deflection curve of spring F-s");
  EXPECT_EQ(caption("viewGoodmanAction").toStdString(), "&Goodman diagram");
  EXPECT_EQ(caption("stressMenu").toStdString(), "Str&ess");
  // French has family captions of its own, so switching from Romanian to French replaces the
  // English fallbacks.
  item("languageFrenchAction")->trigger();
  EXPECT_EQ(caption("viewForceTravelAction").toStdString(), "&Caractéristique F-s");
  EXPECT_EQ(caption("viewHaighGoodmanAction").toStdString(), "&Haigh-Goodman");
  EXPECT_EQ(caption("viewProductionDrawingAction").toStdString(), "D&essin fabrication");
  item("languageGermanAction")->trigger();
  EXPECT_EQ(caption("viewForceTravelAction").toStdString(), "&Federkennlinie F-s");
  // The count behind the error messages goes with a language change until the next input.
  item("viewErrorMessagesAction")->setText("&Fehlermeldungen (3)");
  item("languageEnglishAction")->trigger();
  EXPECT_EQ(caption("viewErrorMessagesAction").toStdString(), "Err&or messages");
}

// The text viewer's menus follow the main menu's language, also in the scripts without a DOS form.
TEST_F(MainMenu, TheTextViewerSpeaksTheMenuLanguage) {
  // Each viewer is made after its language switch with the main window as parent, and its captions
  // must equal the main window's current ones.
  for (int32_t lang : {LangEnglish, LangChinese, LangKorean, LangGerman}) {
    SetLanguage(*form, lang);
    ReportViewerWindow viewer(form.get());
    EXPECT_EQ(viewer.fileMenu->title(), caption("fileMenu")) << lang;
    EXPECT_EQ(viewer.editMenu->title(), caption("editMenu")) << lang;
    EXPECT_EQ(viewer.fileExitAction->text(), caption("fileExitAction")) << lang;
    EXPECT_EQ(viewer.filePrintAction->text(), caption("filePrintAction")) << lang;
    EXPECT_FALSE(viewer.fileMenu->title().contains(QChar(0xFFFD))) << lang;
    // The English run also checks a literal value, so the viewer and the main menu cannot agree on
    // a wrong caption unnoticed.
    if (lang == LangEnglish) {
      EXPECT_EQ(viewer.fileMenu->title().toStdString(), "&File");
    }
  }
}

// The table browse window's menus speak the main menu's language as it is when the window is
// shown, its Print item with the main menu's "...".
TEST_F(MainMenu, TheBrowseWindowSpeaksTheMenuLanguage) {
  // A scratch directory with a one-field table holding one record, opened through the shared table
  // host, gives the browse windows a table to show.
  test::ScratchDir dir;
  test::writeFile(dir / "t.dbf", test::makeDbf({{"NAME", 'C', 10, 0}}, {" Zeta      "}));
  tableHost.Table.OpenFile(dir.dos("t.dbf"));
  ASSERT_TRUE(tableHost.Table.Active());
  // The eight captions are read in a fixed order; current() produces the expected ones in the same
  // order, which is why MenuTextFile appears twice there for the File menu and the help item for
  // the file name.
  auto shown = [](BrowseWindow& w) {
    return std::vector<QString>{w.fileMenu->title(),       w.filePrintAction->text(),    w.fileExitAction->text(),
                                w.editMenu->title(),       w.viewMenu->title(),          w.helpMenu->title(),
                                w.helpDatabaseAction->text(), w.helpFileNameAction->text()};
  };
  auto texts = [](std::initializer_list<const char*> utf8) {
    std::vector<QString> v;
    for (const char* t : utf8) v.push_back(QString::fromUtf8(t));
    return v;
  };
  // The expected captions come from the menu texts converted to UTF-8, so each language is checked
  // against its own table and not against a literal list.
  auto current = [] {
    const MenuTexts& t = menuTexts;
    std::vector<QString> v;
    for (const MenuCaption* c : {&t.MenuTextFile, &t.MenuTextPrint, &t.MenuTextExit, &t.MenuTextEdit, &t.MenuTextView,
                                 &t.MenuTextHelp, &t.MenuTextDatabase, &t.MenuTextFile})
      v.push_back(QString::fromStdString(MenuCaptionUtf8(*c)));
    return v;
  };
  const std::vector<QString> english =
      texts({"&File", "&Print...", "E&xit", "&Edit", "&View", "&Help", "&Database", "&File"});
  const std::vector<QString> german =
      texts({"&Datei", "&Drucken...", "&Beenden", "&Bearbeiten", "&Ansicht", "&Hilfe", "Datenban&k", "&Datei"});
  {
    // This window is built while the start language, German, is active; it is switched to English
    // afterwards, and only Prepare brings the new language in. The block ends before Resume so
    // this window is gone before the loop below.
    BrowseWindow w(form.get());
    EXPECT_EQ(shown(w), german) << "the start's language";
    SetLanguage(*form, LangEnglish);
    // Prepare("", 0) must succeed; the captions are expected to be applied at that point, not only
    // when the window is constructed.
    ASSERT_TRUE(w.Prepare("", 0));
    EXPECT_EQ(shown(w), english) << "a window made before the change speaks the new language once shown";
  }
  tableHost.Table.Resume();
  // Here each window is built after its switch, and the captions are expected without calling
  // Prepare first.
  for (int32_t lang : {LangEnglish, LangFrench, LangKorean, LangGerman}) {
    SetLanguage(*form, lang);
    BrowseWindow w(form.get());
    EXPECT_EQ(shown(w), current()) << lang;
    EXPECT_FALSE(w.fileMenu->title().contains(QChar(0xFFFD))) << lang;
    if (lang == LangGerman) {
      EXPECT_EQ(shown(w), german);
    } else if (lang == LangEnglish) {
      EXPECT_EQ(shown(w), english);
    } else if (lang == LangFrench) {
      EXPECT_EQ(w.fileMenu->title(), QString::fromUtf8("&Fichier"));
    }
  }
  // Resetting the shared table host closes out the table this test opened, so later tests start
  // without it.
  InitTableHost();
}

// Qt's own buttons and dialogs speak the menu's language, not the desktop's; where Qt has no texts
// of a language, its English ones.
TEST_F(MainMenu, QtsOwnButtonsFollowTheMenuLanguage) {
  // The cases end with German again, showing that German comes back after English, French, Spanish
  // and Romanian; Romanian expects the English text because Qt has none of its own for it.
  const struct {
    int32_t lang;
    const char* cancel;
  } cases[] = {{LangGerman, "Abbrechen"}, {LangEnglish, "Cancel"}, {LangFrench, "Annuler"},
               {LangSpanish, "Cancelar"}, {LangRomanian, "Cancel"}, {LangGerman, "Abbrechen"}};
  for (const auto& c : cases) {
    SetLanguage(*form, c.lang);
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    // The '&' is removed before comparing, so the check does not depend on whether Qt gives the
    // button an access key.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(), c.cancel) << c.lang;
  }
  // A number without a language changes neither the menu nor Qt's texts.
  SetLanguage(*form, 10);
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(), "Abbrechen");
}

// Language numbers that select nothing change MenuLanguage and no caption.
TEST_F(MainMenu, NumbersWithoutALanguageChangeNoCaption) {
  // The English captions are the reference; each number below must store itself in MenuLanguage
  // and leave every caption as the English pass set it.
  SetLanguage(*form, LangEnglish);
  const auto english = captions();
  // The numbers cover zero, a negative value, small values above the real ones and a value beyond
  // 16 bits.
  for (int32_t n : {0, 10, 11, 13, 255, -1, 65536 + 8}) {
    SetLanguage(*form, n);
    EXPECT_EQ(desktopSettings.MenuLanguage, n);
    EXPECT_EQ(captions(), english) << n;
  }
}

// Every language gives every item a caption.
TEST_F(MainMenu, EveryItemHasACaptionInEveryLanguage) {
  for (int32_t lang : kLanguages) {
    SetLanguage(*form, lang);
    for (const auto& [name, text] : captions()) {
      // Names of the form recentFileActionN are skipped: "recentFileAction1" has 17 characters
      // with its digit at index 16; their captions are not tied to the language tables.
      if (name.rfind("recentFileAction", 0) == 0 && name.size() == 17 && std::isdigit(name[16])) continue;  // recent
      // Captions made only of spaces count as empty, since trimmed() removes them first.
      EXPECT_FALSE(text.trimmed().isEmpty()) << lang << " " << name;
    }
  }
}

// No item is a silent no-op: an item without a command is disabled.
// Exit and the language items come with the menu.
TEST_F(MainMenu, ItemsWithoutACommandAreDisabled) {
  // Counts leaf items that are disabled; at least one must be, since not every item has a command
  // wired.
  int disabled = 0;
  for (const auto& [name, parent] : kTree) {
    QAction* a = item(name);
    // The action standing for a submenu must stay enabled so the submenu can open; its own items
    // are checked when the loop reaches them.
    if (a->menu()) {
      EXPECT_TRUE(a->isEnabled()) << name;  // a menu opens; its items decide
      continue;
    }
    // Wired items may still be off (hidden, or waiting for their occasion).
    const bool wired = a->property(kMenuCommandProperty).toBool();
    if (a->isEnabled()) {
      EXPECT_TRUE(wired) << name;
    }
    // The language items and Exit must be both wired and enabled as the window comes up.
    if (std::string(parent) == "languageMenu" || std::string(name) == "fileExitAction") {
      EXPECT_TRUE(wired && a->isEnabled()) << name;
    }
    disabled += !a->isEnabled();
  }
  EXPECT_GT(disabled, 0);
  // Error messages and the Excel export and import wait for their occasion whatever is wired.
  for (const char* name : {"viewErrorMessagesAction", "excelExportAction", "excelImportAction"}) {
    // For these three items wiring a command does not enable them; once enabled, as their occasion
    // would do it, wiring again leaves them enabled.
    SetMenuCommand(item(name), [] {});
    EXPECT_FALSE(item(name)->isEnabled()) << name;
    item(name)->setEnabled(true);  // as the occasion does; wiring again keeps it so
    SetMenuCommand(item(name), [] {});
    EXPECT_TRUE(item(name)->isEnabled()) << name;
  }
  // Demo is the Help menu's default item, with a check mark.
  EXPECT_EQ(form->findChild<QMenu*>("helpMenu")->defaultAction(), item("helpDemoAction"));
  EXPECT_TRUE(item("helpDemoAction")->isChecked());
  // Running the demonstration keeps its check mark.
  int demos = 0;
  // Triggering the demo runs the newly wired command exactly once and does not clear the check
  // mark.
  SetMenuCommand(item("helpDemoAction"), [&demos] { ++demos; });
  item("helpDemoAction")->trigger();
  EXPECT_EQ(demos, 1);
  EXPECT_TRUE(item("helpDemoAction")->isChecked());

  // A wired command enables its item.
  auto* spare = new QAction(form.get());
  // The spare action is parented to the window, so it is destroyed with the window; it starts
  // disabled so the enabling can be seen.
  spare->setEnabled(false);
  int runs = 0;
  SetMenuCommand(spare, [&runs] { ++runs; });
  EXPECT_TRUE(spare->isEnabled());
  spare->trigger();
  EXPECT_EQ(runs, 1);

  // The window is shown first so that Exit can be seen to hide it.
  form->show();
  ASSERT_TRUE(form->isVisible());
  item("fileExitAction")->trigger();
  EXPECT_FALSE(form->isVisible());
}

// Returns the lowercased character after the first single '&', stepping over "&&" pairs, or a null
// QChar when there is none. Examples: "Datenban&k" gives 'k'; "A && B" gives null. A trailing '&'
// is never read past, because of the i + 1 bound.
QChar AccessKey(const QString& s) {
  for (int i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '&') continue;
    if (s[i + 1] != '&') return s[i + 1].toLower();
    ++i;
  }
  return QChar();
}

// Items of one menu that the German captions tell apart by access key are told apart in every
// language too; the exceptions are pairs whose captions are the program's own given texts.
TEST_F(MainMenu, AccessKeysStayUniqueWhereTheGermanOnesAre) {
  // The bar and every QMenu under the window go into one list that is reused for every language,
  // so index i must name the same menu each time; SetLanguage is expected to change captions, not
  // to recreate menus.
  QList<QWidget*> menus;
  menus << form->findChild<QMenuBar*>("mainMenuBar");
  for (QMenu* m : form->findChildren<QMenu*>()) menus << m;
  // Maps each visible, non-separator item of one menu to its access key, null where its caption
  // has none.
  auto keysOf = [&](QWidget* menu) {
    std::map<std::string, QChar> keys;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible()) keys[a->objectName().toStdString()] = AccessKey(a->text());
    return keys;
  };
  // The snapshot is taken before any SetLanguage, from the start captions, which the other tests
  // show are German.
  std::vector<std::map<std::string, QChar>> german;
  for (QWidget* m : menus) german.push_back(keysOf(m));

  // Pairs whose shared key is accepted in one language; each pair is looked up in both orders
  // below.
  const std::set<std::tuple<int32_t, std::string, std::string>> given = {
      {LangEnglish, "editApplicationAction", "editPreDesignAction"},
      {LangEnglish, "viewPrintoutAction", "viewProductionDrawingAction"},
      {LangEnglish, "viewErrorMessagesAction", "stressMenu"},
      {LangEnglish, "documentDrawingDataAction", "documentDeleteLastChangeAction"},
      {LangFrench, "viewForceTravelAction", "stressMenu"},
      {LangKorean, "viewErrorMessagesAction", "stressMenu"},
      {LangRomanian, "viewQuick1Action", "viewQuick3Action"},
  };
  for (int32_t lang : kLanguages) {
    SetLanguage(*form, lang);
    for (int i = 0; i < menus.size(); ++i) {
      const auto keys = keysOf(menus[i]);
      // Each unordered pair of one menu is visited once. The german[i].at() lookup throws
      // std::out_of_range if an item visible now was not visible when the German snapshot was
      // taken.
      for (auto a = keys.begin(); a != keys.end(); ++a)
        for (auto b = std::next(a); b != keys.end(); ++b) {
          const QChar ga = german[i].at(a->first), gb = german[i].at(b->first);
          // A pair is only checked where German gives both items keys and those keys differ, and
          // where the current language gives the first item a key.
          if (ga.isNull() || gb.isNull() || ga == gb || a->second.isNull()) continue;
          if (given.count({lang, a->first, b->first}) || given.count({lang, b->first, a->first})) continue;
          EXPECT_NE(a->second, b->second) << "language " << lang << ": " << a->first << " and " << b->first;
        }
    }
  }
}

}  // namespace
}  // namespace qorva
