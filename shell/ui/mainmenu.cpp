/*
 * Builds the main window's menu bar as a MainMenu object that is a child of the window and keeps
 * one field per item. BuildMainMenu creates every item disabled, sets the bar on the window and
 * applies the captions. Command modules then enable items through SetMenuCommand, unless an item
 * carries kMenuWaitsProperty. ApplyMenuCaptions finds the menu again by its object name, rewrites
 * the captions from the current texts, passes them on to the text viewer and the browse window,
 * and ends with UniqueMnemonics so that no two items of one menu share a hotkey letter.
 * SetLanguage ties these steps to Qt's own translation.
 */
#include "shell/ui/mainmenu.h"

#include <QSet>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <utility>

#include "foundation/programstate.h"
#include "foundation/ui/qttext.h"
#include "foundation/ui/reportviewer.h"
#include "xbase/access/ui/browsewindow.h"
#include "foundation/desktopsettings.h"
#include "shell/ui/mainwindow.h"
#include "shell/familymenutexts.h"
#include "xbase/access/tablesession.h"

namespace qorva {

// Parent must be a QMenuBar or a QMenu: anything that is not a bar is cast to QMenu unchecked. The
// menu action gets the same object name, so the submenu can be found by name among its parent's
// actions.
QMenu* MainMenu::addMenu(QWidget* parent, const char* name) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  if (auto* bar = qobject_cast<QMenuBar*>(parent))
    bar->addMenu(menu);
  else
    static_cast<QMenu*>(parent)->addMenu(menu);
  return menu;
}

QAction* MainMenu::addItem(QMenu* menu, const char* name, const QString& fixedCaption) {
  QAction* a = menu->addAction(fixedCaption);
  a->setObjectName(name);
  // The caption stays empty unless fixedCaption gives one; ApplyMenuCaptions fills the others.
  a->setEnabled(false);  // until a command is wired
  return a;
}

QAction* MainMenu::addSeparator(QMenu* menu, const char* name) {
  QAction* a = menu->addSeparator();
  if (name) a->setObjectName(name);
  return a;
}

// The window is the QObject parent, and MainMenuOf depends on that together with the object name
// set next.
MainMenu::MainMenu(MainWindow& form) : QObject(&form) {
  setObjectName("mainMenuItems");
  mainMenuBar = new QMenuBar(&form);
  mainMenuBar->setObjectName("mainMenuBar");

  // File. The recent files and their separator sit right before Exit, which finds them by distance.
  fileMenu = addMenu(mainMenuBar, "fileMenu");
  // The order of the File items matters for UpdateRecentMenu: New 0, Open 1, Open table 2, Save 3,
  // Save as 4, N4 5, Print 6, Printer setup 7, N3 8, Settings 9, separator 10, recent 11 to 14,
  // recentFilesSeparator 15, Exit 16. With base 16, the separator is base-1 = 15 and recent n is
  // base-6+n, that is 11 to 14.
  fileNewAction = addItem(fileMenu, "fileNewAction");
  fileNewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  fileOpenAction = addItem(fileMenu, "fileOpenAction");
  fileOpenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  fileOpenTableAction = addItem(fileMenu, "fileOpenTableAction");
  fileSaveAction = addItem(fileMenu, "fileSaveAction");
  fileSaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  fileSaveAsAction = addItem(fileMenu, "fileSaveAsAction");
  addSeparator(fileMenu, "N4");
  filePrintAction = addItem(fileMenu, "filePrintAction");
  filePrintAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  filePrinterSetupAction = addItem(fileMenu, "filePrinterSetupAction");
  addSeparator(fileMenu, "N3");
  fileSettingsAction = addItem(fileMenu, "fileSettingsAction");
  addSeparator(fileMenu);
  // Pointers to the four fields let the loop below store each new action in its own member.
  QAction** recent[] = {&recentFileAction1, &recentFileAction2, &recentFileAction3, &recentFileAction4};
  const Qt::Key fkeys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};
  for (int n = 0; n < 4; ++n) {
    const std::string name = "recentFileAction" + std::to_string(n + 1);
    // The fixed "&1" to "&4" captions and the Shift+F1 to F4 shortcuts stay until
    // SetRecentMenuItem writes the file name in front of the path.
    QAction* a = addItem(fileMenu, name.c_str(), QString("&%1").arg(n + 1));
    a->setShortcut(QKeySequence(Qt::SHIFT | fkeys[n]));
    // Hidden until UpdateRecentMenu finds an entry for this number.
    a->setVisible(false);
    *recent[n] = a;
  }
  recentFilesSeparator = addSeparator(fileMenu, "recentFilesSeparator");
  recentFilesSeparator->setVisible(false);
  fileExitAction = addItem(fileMenu, "fileExitAction");

  editMenu = addMenu(mainMenuBar, "editMenu");
  editInputSequenceAction = addItem(editMenu, "editInputSequenceAction");
  editDrawingTextAction = addItem(editMenu, "editDrawingTextAction");
  addSeparator(editMenu);
  editMaterialAction = addItem(editMenu, "editMaterialAction");
  editApplicationAction = addItem(editMenu, "editApplicationAction");
  editDimensionsAction = addItem(editMenu, "editDimensionsAction");
  editPreDesignAction = addItem(editMenu, "editPreDesignAction");

  viewMenu = addMenu(mainMenuBar, "viewMenu");
  viewPrintoutAction = addItem(viewMenu, "viewPrintoutAction");
  addSeparator(viewMenu);
  viewQuick1Action = addItem(viewMenu, "viewQuick1Action");
  viewQuick3Action = addItem(viewMenu, "viewQuick3Action");
  viewForceTravelAction = addItem(viewMenu, "viewForceTravelAction");
  viewGoodmanAction = addItem(viewMenu, "viewGoodmanAction");
  viewHaighGoodmanAction = addItem(viewMenu, "viewHaighGoodmanAction");
  stressMenu = addMenu(viewMenu, "stressMenu");
  tensileStrengthDiagramAction = addItem(stressMenu, "tensileStrengthDiagramAction", "Rm = f (t)");
  bendingStressDiagramAction = addItem(stressMenu, "bendingStressDiagramAction", "Sigma b = f (t)");
  addSeparator(viewMenu);
  viewProductionDrawingAction = addItem(viewMenu, "viewProductionDrawingAction");
  addSeparator(viewMenu);
  viewErrorMessagesAction = addItem(viewMenu, "viewErrorMessagesAction");
  // The property has to be set before any SetMenuCommand call, or wiring the item would enable it.
  viewErrorMessagesAction->setProperty(kMenuWaitsProperty, true);  // enabled only with messages

  cadMenu = addMenu(mainMenuBar, "cadMenu");
  cadProductionDrawingAction = addItem(cadMenu, "cadProductionDrawingAction");
  cadChooseViewAction = addItem(cadMenu, "cadChooseViewAction");

  databaseMenu = addMenu(mainMenuBar, "databaseMenu");
  databaseMaterialAction = addItem(databaseMenu, "databaseMaterialAction");

  documentMenu = addMenu(mainMenuBar, "documentMenu");
  documentDrawingDataAction = addItem(documentMenu, "documentDrawingDataAction");
  addSeparator(documentMenu);
  documentShowChangesAction = addItem(documentMenu, "documentShowChangesAction");
  documentPrintChangesAction = addItem(documentMenu, "documentPrintChangesAction");
  documentNewChangeAction = addItem(documentMenu, "documentNewChangeAction");
  documentEditLastChangeAction = addItem(documentMenu, "documentEditLastChangeAction");
  documentDeleteLastChangeAction = addItem(documentMenu, "documentDeleteLastChangeAction");
  addSeparator(documentMenu);
  documentLinksAction = addItem(documentMenu, "documentLinksAction");

  // The OLE menu keeps its own captions in every language.
  excelMenu = addMenu(mainMenuBar, "excelMenu");
  excelMenu->setTitle("&OLE");
  excelStartAction = addItem(excelMenu, "excelStartAction", "Start Excel");
  excelExportAction = addItem(excelMenu, "excelExportAction", "Export -> Excel");  // until Excel is started
  excelImportAction = addItem(excelMenu, "excelImportAction", "Import <- Excel");
  // Like error messages, these two stay disabled after wiring; the code that starts Excel enables
  // them.
  excelExportAction->setProperty(kMenuWaitsProperty, true);
  excelImportAction->setProperty(kMenuWaitsProperty, true);
  excelPrintoutAction = addItem(excelMenu, "excelPrintoutAction", "Printout -> Excel");

  helpMenu = addMenu(mainMenuBar, "helpMenu");
  helpManualAction = addItem(helpMenu, "helpManualAction");
  helpPictureAction = addItem(helpMenu, "helpPictureAction");
  helpErrorMessagesAction = addItem(helpMenu, "helpErrorMessagesAction");
  addSeparator(helpMenu);
  helpProgramPageAction = addItem(helpMenu, "helpProgramPageAction");
  helpDemoAction = addItem(helpMenu, "helpDemoAction");
  // Checkable so that it can show the mark that goes with being the Help menu's default item.
  helpDemoAction->setCheckable(true);
  // The check mark marks the default item; running the demonstration must not clear it.
  connect(helpDemoAction, &QAction::toggled, helpDemoAction, [a = helpDemoAction](bool on) {
    // Unchecking is undone at once, so the item stays checked whatever is triggered.
    if (!on) a->setChecked(true);
  });
  languageMenu = addMenu(helpMenu, "languageMenu");
  // Each row names the member to fill, its object name, its caption and the language number that
  // its command passes on.
  struct LanguageItem {
    QAction** field;
    const char* name;
    const char* caption;  // UTF-8
    int32_t language;
  };
  const LanguageItem languages[] = {
      {&languageGermanAction, "languageGermanAction", "&Deutsch", LangGerman},
      {&languageEnglishAction, "languageEnglishAction", "&English", LangEnglish},
      {&languageFrenchAction, "languageFrenchAction", "&Francais", LangFrench},
      {&languageItalianAction, "languageItalianAction", "&Italiano", LangItalian},
      {&languageSwedishAction, "languageSwedishAction", "&Svensk", LangSwedish},
      {&languagePortugueseAction, "languagePortugueseAction", "&Portugues", LangPortuguese},
      {&languageRomanianAction, "languageRomanianAction", "&Roman", LangRomanian},
      {&languageKoreanAction, "languageKoreanAction", "&Korea", LangKorean},
      {&languageSpanishAction, "languageSpanishAction", "&Español", LangSpanish},
      {&languageChineseAction, "languageChineseAction", "&Chinese", LangChinese},
  };
  for (const LanguageItem& l : languages) {
    *l.field = addItem(languageMenu, l.name, QString::fromUtf8(l.caption));
    // Copied so that each lambda captures its own language number rather than the loop variable.
    const int32_t language = l.language;
    // SetMenuCommand also enables these items. The form is captured by reference; the actions
    // belong to menus under the form's menu bar and do not outlive it.
    SetMenuCommand(*l.field, [&form, language] { SetLanguage(form, language); });
  }
  addSeparator(helpMenu);
  helpHomepageAction = addItem(helpMenu, "helpHomepageAction");
  helpSystemInfoAction = addItem(helpMenu, "helpSystemInfoAction");
  helpAboutAction = addItem(helpMenu, "helpAboutAction");

  // Exit does what the window's close box does.
  SetMenuCommand(fileExitAction, [&form] { form.close(); });
}

// The order matters: ApplyMenuCaptions finds the menu through MainMenuOf, so the MainMenu must
// exist first.
MainMenu& BuildMainMenu(MainWindow& form) {
  auto* menu = new MainMenu(form);
  form.setMenuBar(menu->mainMenuBar);
  ApplyMenuCaptions(form);
  return *menu;
}

// Returns null for a window whose menu was never built. Only direct children are searched, which
// matches the MainMenu constructor giving the form as parent.
MainMenu* MainMenuOf(MainWindow& form) { return form.findChild<MainMenu*>("mainMenuItems", Qt::FindDirectChildrenOnly); }

// The item itself is the receiver of every command connection, so the disconnect removes all
// earlier commands on triggered. Connections on other signals, such as the demo item's toggled,
// stay.
void SetMenuCommand(QAction* item, std::function<void()> command) {
  // An item runs one command: a new one takes the place of the one set before.
  QObject::disconnect(item, &QAction::triggered, item, nullptr);
  // Only TableEngineHalt is caught; any other exception leaves the command.
  QObject::connect(item, &QAction::triggered, item, [command = std::move(command)] {
    // An engine stop ("Programm angehalten." has been shown) ends the command, not the program.
    try {
      command();
    } catch (const TableEngineHalt&) {
    }
  });
  item->setProperty(kMenuCommandProperty, true);
  // An item never given the waits property reads it as false and is enabled.
  if (!item->property(kMenuWaitsProperty).toBool()) item->setEnabled(true);
}

QString MenuCaptionText(const MenuCaption& c) { return QString::fromUtf8(MenuCaptionUtf8(c)); }

namespace {

// The position of the letter after the caption's "&" ("&&" is a plain ampersand), or -1.
qsizetype MnemonicAt(const QString& text) {
  // A trailing single "&" is never reported, because the loop stops one character before the end.
  // Example: "&&A&b" skips the pair at 0 and 1 and returns 4, the "b".
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return -1;
}

}  // namespace

// Each menu level has its own set of taken letters. The bar's actions are the menus' title
// actions, so menu titles are checked against each other too. The first item to mark a letter
// keeps it.
void UniqueMnemonics(QWidget* menuOrBar) {
  QSet<QChar> taken;
  for (QAction* a : menuOrBar->actions()) {
    if (a->isSeparator()) continue;
    QString text = a->text();
    qsizetype at = MnemonicAt(text);
    if (at >= 0 && taken.contains(text[at].toLower())) {
      // Drop a clashing "&" (a caption may mark a second letter, as "Öffnen... (&Tabelle)"), then
      // move it to the first letter of the caption that no earlier item of the menu uses; the
      // captions' words stay as the language has them. Only Latin letters and digits qualify.
      // A caption that names its letter in brackets ("굳맨선도(&G)", as the Korean ones do) keeps
      // the brackets and takes the new letter into them.
      qsizetype bracket = -1;
      // Example: if "&Quick &1" already gave "q" to Quick 1, Quick 3's "&Quick &3" loses its first
      // "&" and becomes "Quick &3". The loop then stops on the free "3".
      while (at >= 0 && taken.contains(text[at].toLower())) {
        const bool inBrackets = at >= 2 && at + 1 < text.size() && text[at - 2] == '(' && text[at + 1] == ')';
        // at-1 is the "&" itself. When it sat inside "(&G)", what is left is "(G)" starting at
        // bracket.
        text.remove(at - 1, 1);
        if (inBrackets) bracket = at - 2;
        at = MnemonicAt(text);
      }
      // Runs only when no marked letter was left. Example: "&Drucken" after "&Datei" becomes
      // "Drucken", "d" is taken, so "r" is chosen and the text becomes "D&rucken" with at 2.
      for (qsizetype i = 0; at < 0 && i < text.size(); ++i) {
        const QChar c = text[i].toLower();
        // Letters at 128 and above (Korean, umlauts) are skipped, so a caption with no free ASCII
        // letter ends with no hotkey and adds nothing to taken.
        if (c.unicode() >= 128 || !c.isLetterOrNumber() || taken.contains(c)) continue;
        // Inserting "&" after an existing "&" would turn the pair into a literal ampersand.
        if (i > 0 && text[i - 1] == '&') continue;
        if (bracket >= 0) {
          // The three characters "(G)" become "(&X)" with the new letter in upper case, and at
          // points at that letter.
          text.replace(bracket, 3, QStringLiteral("(&") + c.toUpper() + ')');
          at = bracket + 2;
        } else {
          text.insert(i, '&');
          at = i + 1;
        }
      }
      a->setText(text);
    }
    // Each letter is stored lower case, so "D" and "d" clash.
    if (at >= 0) taken.insert(text[at].toLower());
    // Recursion covers submenus such as stress and language, each with a fresh set.
    if (QMenu* sub = a->menu()) UniqueMnemonics(sub);
  }
}

void ApplyMenuCaptions(MainWindow& form) {
  MainMenu* m = MainMenuOf(form);
  // Nothing to do for a window without a built menu.
  if (!m) return;
  const MenuTexts& t = menuTexts;
  const FamilyMenuTexts& f = familyMenuTexts;
  auto cap = MenuCaptionText;

  m->fileMenu->setTitle(cap(t.MenuTextFile));
  m->fileNewAction->setText(cap(t.MenuTextNew));
  m->fileOpenAction->setText(cap(t.MenuTextOpen));
  // This joined caption can mark two letters, one in each part. UniqueMnemonics uses the first and
  // falls back to the second when the first clashes.
  m->fileOpenTableAction->setText(cap(t.MenuTextOpen) + " (" + cap(t.MenuTextTable) + ")");
  m->filePrintAction->setText(cap(t.MenuTextPrint));
  m->filePrintAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  m->fileSaveAction->setText(cap(t.MenuTextSave));
  m->fileSaveAsAction->setText(cap(t.MenuTextSaveAs));
  m->fileSettingsAction->setText(cap(t.MenuTextSettings));
  m->fileExitAction->setText(cap(t.MenuTextExit));
  m->filePrinterSetupAction->setText(cap(t.MenuTextPrinterSetup));

  m->editMenu->setTitle(cap(t.MenuTextEdit));
  m->editDrawingTextAction->setText(cap(t.MenuTextText));
  m->editInputSequenceAction->setText(cap(t.MenuTextNew));
  m->editMaterialAction->setText(cap(t.MenuTextMaterial));
  m->editDimensionsAction->setText(cap(t.MenuTextRecalculation));
  m->editApplicationAction->setText(cap(t.MenuTextApplication));
  m->editPreDesignAction->setText(cap(t.MenuTextPreDesign));

  m->viewMenu->setTitle(cap(t.MenuTextView));
  m->viewPrintoutAction->setText(cap(t.MenuTextPrintout));
  // If the Quick caption marks a letter, these items carry two marks, and the digits resolve the
  // clash between them.
  m->viewQuick1Action->setText(cap(t.MenuTextQuick) + " &1");
  m->viewQuick3Action->setText(cap(t.MenuTextQuick) + " &3");
  m->viewProductionDrawingAction->setText(cap(t.MenuTextProductionDrawing));
  m->viewForceTravelAction->setText(cap(f.FamilyTextCharacteristic) + " F-s");
  m->viewGoodmanAction->setText(cap(f.FamilyTextGoodman));
  // Haigh-Goodman builds on the Goodman text, so both items can mark the same letter; the later
  // one gets another letter.
  m->viewHaighGoodmanAction->setText("Haigh-" + cap(f.FamilyTextGoodman));
  m->stressMenu->setTitle(cap(f.FamilyTextStress));
  m->viewErrorMessagesAction->setText(cap(t.MenuTextErrorMessages));  // the count comes with the next input

  m->cadMenu->setTitle(cap(t.MenuTextCad));
  m->cadProductionDrawingAction->setText(cap(t.MenuTextProductionDrawing));
  m->cadChooseViewAction->setText("...");
  m->databaseMenu->setTitle(cap(t.MenuTextDatabase));
  m->databaseMaterialAction->setText(cap(t.MenuTextMaterial));

  m->documentMenu->setTitle(cap(t.MenuTextDocument));
  m->documentDrawingDataAction->setText(cap(t.MenuTextDrawingData));
  m->documentShowChangesAction->setText(cap(t.MenuTextChangesInfo));
  m->documentPrintChangesAction->setText(cap(t.MenuTextChangesPrint));
  m->documentNewChangeAction->setText(cap(t.MenuTextChangeNew));
  m->documentEditLastChangeAction->setText(cap(t.MenuTextChangeEdit));
  m->documentDeleteLastChangeAction->setText(cap(t.MenuTextChangeDelete));
  m->documentLinksAction->setText(cap(t.MenuTextLinks));

  m->helpMenu->setTitle(cap(t.MenuTextHelp));
  m->helpManualAction->setText(cap(t.MenuTextManual));
  m->helpDemoAction->setText(cap(t.MenuTextDemo));
  m->helpHomepageAction->setText(cap(t.MenuTextHomepage));
  m->helpPictureAction->setText(cap(t.MenuTextHelpPicture));
  m->helpErrorMessagesAction->setText(cap(t.MenuTextErrorMessages));
  m->languageMenu->setTitle(cap(t.MenuTextMenu) + " " + cap(t.MenuTextLanguage));
  m->helpProgramPageAction->setText(dosToQString(programState.ProgName + " Info (www)"));
  m->helpSystemInfoAction->setText("System Info");
  m->helpAboutAction->setText(dosToQString(programState.ProgName));
  // Together with the toggled handler in the constructor, the default item always shows its check
  // mark after each caption update.
  m->helpMenu->setDefaultAction(m->helpDemoAction);
  m->helpDemoAction->setChecked(true);

  // The text viewer's menus speak the main menu's language.
  ShowfileMenuCaptions& viewer = showfileMenuCaptions();
  viewer.File = MenuCaptionUtf8(t.MenuTextFile);
  viewer.Print = MenuCaptionUtf8(t.MenuTextPrint);
  viewer.Exit = MenuCaptionUtf8(t.MenuTextExit);
  viewer.Edit = MenuCaptionUtf8(t.MenuTextEdit);
  viewer.SelectAll = MenuCaptionUtf8(t.MenuTextSelectAll);
  viewer.Copy = MenuCaptionUtf8(t.MenuTextCopy);
  // So do the table browse window's.
  BrowseMenuCaptions& browse = browseMenuCaptions();
  browse.File = MenuCaptionUtf8(t.MenuTextFile);
  browse.Print = MenuCaptionUtf8(t.MenuTextPrint);
  browse.Exit = MenuCaptionUtf8(t.MenuTextExit);
  browse.Edit = MenuCaptionUtf8(t.MenuTextEdit);
  browse.View = MenuCaptionUtf8(t.MenuTextView);
  browse.Help = MenuCaptionUtf8(t.MenuTextHelp);
  browse.Database = MenuCaptionUtf8(t.MenuTextDatabase);

  // This must come last: clashes depend on the final captions of the current language.
  UniqueMnemonics(m->mainMenuBar);
}

void InstallQtTranslation(int32_t language) {
  // The translator currently installed, kept across calls so that the next language can remove it.
  static QTranslator* installed = nullptr;
  // 0 and any number not listed use German.
  const char* locale = "de_DE";
  switch (language) {
    case LangEnglish: locale = "en_GB"; break;
    case LangFrench: locale = "fr_FR"; break;
    case LangItalian: locale = "it_IT"; break;
    case LangSwedish: locale = "sv_SE"; break;
    case LangPortuguese: locale = "pt_BR"; break;  // the Portuguese texts Qt has
    case LangRomanian: locale = "ro_RO"; break;
    case LangKorean: locale = "ko_KR"; break;
    case LangSpanish: locale = "es_ES"; break;
    case LangChinese: locale = "zh_CN"; break;
    default: break;
  }
  // The old translator goes first, even when loading the new one fails. A failed load therefore
  // leaves no translator, and Qt shows its built-in English.
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  // Parented to the application instance; on failure it is deleted here, and installed stays null.
  auto* texts = new QTranslator(QCoreApplication::instance());
  if (texts->load(QLocale(QString::fromLatin1(locale)), "qtbase", "_",
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(texts)) {
    installed = texts;
  } else {
    delete texts;
  }
}

void SetLanguage(MainWindow& form, int32_t language) {
  // Stored even when SetMenuTexts refuses the number; the header describes that case as changing
  // only MenuLanguage.
  desktopSettings.MenuLanguage = language;
  // Qt's own texts change with the menu's, and only when the menu changes.
  if (SetMenuTexts(language)) InstallQtTranslation(language);
  SetFamilyMenuTexts(language);
  ApplyMenuCaptions(form);
  // Also refreshes the recent-files items through UpdateRecentMenu.
  UpdateFormCaption(form);
}

}  // namespace qorva
