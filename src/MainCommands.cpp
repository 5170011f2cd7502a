/*
 * Keeps the main window's commands in one table and derives the rest from it: the command a key
 * belongs to, the text of the keys box and the items of the context menu. Find, KeysText and
 * MenuItems walk the commands from the start, so the order of the entries is also the order of the
 * lines and of the menu. Handlers are member pointers of TForm1, which MenuItems binds to the form
 * it is given. An entry without a name has keys and a line in the box but no menu item.
 */
#include "MainCommands.h"

#include "Unit1.h"

#include <QStringList>

namespace {

// The literals hold Cyrillic letters, dashes and quotes, so they are decoded as UTF-8 whatever the
// system's own encoding.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QKeySequence Key(QKeyCombination combination) {
    return QKeySequence(combination);
}

// Serves for separators and for the headings of submenus, which have no handler of their own.
vcl::TMenuItem Titled(const QString& caption) {
    vcl::TMenuItem item;
    item.Caption = caption;
    return item;
}

// The groups of the menu, a separator between two of them.
constexpr int kEditing = 1;
// The values need only differ from one another and from 0, which MenuItems takes for no group so
// far.
constexpr int kSelection = 2;
constexpr int kSorting = 3;
constexpr int kFiles = 4;
constexpr int kKeys = 5;

} // namespace

// The table is built at the first call and stays unchanged until the program ends, so pointers and
// references to its entries stay valid. Entries are filled by position: the fields after the
// handler are Enabled, Checked and OnGridOnly, and those left out keep their defaults. That is why
// an entry with a later field writes nullptr for the ones before it.
const std::vector<TMainCommand>& TMainCommands::All() {
    static const std::vector<TMainCommand> commands{
        {Text("Изменить…"),
         {},
         kEditing,
         {Key(Qt::Key_F2), Key(Qt::Key_Return), Key(Qt::Key_Enter)},
         Text("изменить запись текущей строки, как и двойной щелчок по ней"),
         &TForm1::EditCurrent,
         nullptr,
         nullptr,
         true},
        {Text("Найти…"),
         {},
         kEditing,
         {Key(Qt::CTRL | Qt::Key_F)},
         Text("найти запись с текстом в имени, диске или дате"),
         &TForm1::Find},
        {Text("Найти далее"),
         {},
         kEditing,
         {Key(Qt::Key_F3)},
         Text("найти следующую запись с тем же текстом"),
         &TForm1::FindNext},
        {Text("Заменить…"),
         {},
         kEditing,
         {Key(Qt::CTRL | Qt::Key_H)},
         Text("заменить текст в полях всех записей или выделенных строк"),
         &TForm1::Replace},
        {Text("Показать все"),
         {},
         kEditing,
         {Key(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
         Text("показать все записи, сняв отбор"),
         &TForm1::ShowAll,
         &TForm1::Filtered},
        {Text("На нескольких дисках"),
         Text("Повторы"),
         kEditing,
         {Key(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
         Text("показать только записи, чьё имя файла есть на двух дисках и более, копии рядом"),
         &TForm1::ShowSeveralDisks,
         nullptr,
         &TForm1::ShowsSeveralDisks},
        {Text("Только на одном диске"),
         Text("Повторы"),
         kEditing,
         {Key(Qt::CTRL | Qt::SHIFT | Qt::Key_U)},
         Text("показать только записи, чьё имя файла есть лишь на одном диске"),
         &TForm1::ShowOneDisk,
         nullptr,
         &TForm1::ShowsOneDisk},
        {Text("Отменить"),
         {},
         kEditing,
         {Key(Qt::CTRL | Qt::Key_Z)},
         Text("отменить последнее изменение каталога, и так шаг за шагом"),
         &TForm1::Undo,
         &TForm1::CanUndo},
        {Text("Повторить"),
         {},
         kEditing,
         {Key(Qt::CTRL | Qt::Key_Y), Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
         Text("повторить изменение, отменённое последним"),
         &TForm1::Redo,
         &TForm1::CanRedo},
        {Text("Вырезать"),
         {},
         kSelection,
         {Key(Qt::CTRL | Qt::Key_X)},
         Text("скопировать выделенные строки и удалить их записи"),
         &TForm1::CutSelected},
        {Text("Копировать"),
         {},
         kSelection,
         {Key(Qt::CTRL | Qt::Key_C)},
         Text("скопировать выделенные ячейки имени, диска и даты для таблицы"),
         &TForm1::CopySelected},
        {Text("Вставить"),
         {},
         kSelection,
         {Key(Qt::CTRL | Qt::Key_V)},
         Text("добавить записи из скопированного текста или таблицы"),
         &TForm1::Paste},
        {Text("Удалить выделенные"),
         {},
         kSelection,
         {Key(Qt::Key_Delete)},
         Text("удалить записи выделенных строк"),
         &TForm1::DeleteSelected,
         nullptr,
         nullptr,
         true},
        {Text("Выделить всё"),
         {},
         kSelection,
         {Key(Qt::CTRL | Qt::Key_A)},
         Text("выделить все строки"),
         &TForm1::SelectAll},
        {Text("По номеру"),
         Text("Сортировка"),
         kSorting,
         {Key(Qt::CTRL | Qt::Key_1)},
         Text("показать записи в порядке файла"),
         &TForm1::SortByNumber,
         nullptr,
         &TForm1::SortedByNumber},
        {Text("По имени"),
         Text("Сортировка"),
         kSorting,
         {Key(Qt::CTRL | Qt::Key_2)},
         Text("упорядочить по имени, второй раз в обратном порядке"),
         &TForm1::SortByName,
         nullptr,
         &TForm1::SortedByName},
        {Text("По диску"),
         Text("Сортировка"),
         kSorting,
         {Key(Qt::CTRL | Qt::Key_3)},
         Text("упорядочить по диску, второй раз в обратном порядке"),
         &TForm1::SortByDisk,
         nullptr,
         &TForm1::SortedByDisk},
        {Text("По дате"),
         Text("Сортировка"),
         kSorting,
         {Key(Qt::CTRL | Qt::Key_4)},
         Text("упорядочить по дате, второй раз в обратном порядке"),
         &TForm1::SortByDate,
         nullptr,
         &TForm1::SortedByDate},
        {Text("Добавить с диска…"),
         {},
         kFiles,
         {Key(Qt::CTRL | Qt::Key_D)},
         Text("добавить по записи на каждую папку и файл диска или папки"),
         &TForm1::AddFromDisk},
        {Text("Диски…"),
         {},
         kFiles,
         {Key(Qt::CTRL | Qt::Key_K)},
         Text("список дисков: показать, переименовать или удалить диск целиком"),
         &TForm1::ShowDisks},
        {Text("Импорт из CSV…"),
         {},
         kFiles,
         {Key(Qt::CTRL | Qt::Key_I)},
         Text("добавить записи из файла CSV"),
         &TForm1::ImportCsvAsked},
        {Text("Экспорт в CSV…"),
         {},
         kFiles,
         {Key(Qt::CTRL | Qt::Key_E)},
         Text("выгрузить записи в файл CSV в порядке таблицы"),
         &TForm1::ExportCsvAsked},
        {Text("Клавиши"),
         {},
         kKeys,
         {Key(Qt::Key_F1)},
         Text("показать этот список клавиш"),
         &TForm1::ShowKeys},
        {{},
         {},
         0,
         {Key(Qt::SHIFT | Qt::Key_F10), Key(Qt::Key_Menu)},
         Text("открыть меню команд, как правая кнопка мыши на таблице"),
         &TForm1::ShowCommands},
        {{},
         {},
         0,
         {Key(Qt::Key_Escape), Key(Qt::ALT | Qt::Key_F4)},
         Text("выйти из программы, как кнопка «Выход»")},
    };
    return commands;
}

// The whole key sequence must be equal, so Return and Enter, two different keys in Qt, are both
// listed where both should work. Were a key listed twice, the earlier entry would win. The caller
// still has to look at Run, which is null for Escape and Alt+F4, and at Enabled and OnGridOnly,
// which are not considered here.
const TMainCommand* TMainCommands::Find(const QKeySequence& key) {
    for (const TMainCommand& command : All())
        if (command.Keys.contains(key))
            return &command;
    return nullptr;
}

// The portable form does not change with the system's language: the keys of redo give "Ctrl+Y,
// Ctrl+Shift+Z".
QString TMainCommands::KeysOf(const TMainCommand& command) {
    QStringList keys;
    for (const QKeySequence& key : command.Keys)
        keys << key.toString(QKeySequence::PortableText);
    return keys.join(QStringLiteral(", "));
}

// Commands without a name are listed too, as this box is where their keys are told. The empty
// second string leaves a blank line under the heading, and each line gets the full stop that Does
// leaves out.
QString TMainCommands::KeysText() {
    QStringList lines{Text("Клавиши главного окна:"), QString()};
    for (const TMainCommand& command : All())
        lines << KeysOf(command) + Text(" — ") + command.Does + QLatin1Char('.');
    return lines.join(QLatin1Char('\n'));
}

std::vector<vcl::TMenuItem> TMainCommands::MenuItems(TForm1& form) {
    return MenuItems(form, All());
}

// Enabled and Checked are asked once, while the items are built, so the items show the form's
// state at that moment and must be built again to follow it. The form must outlive the items,
// whose click handlers refer to it.
std::vector<vcl::TMenuItem> TMainCommands::MenuItems(TForm1& form,
                                                     const std::vector<TMainCommand>& commands) {
    std::vector<vcl::TMenuItem> items;
    int group = 0;
    for (const TMainCommand& command : commands) {
        if (command.Name.isEmpty())
            continue;
        // No separator comes before the first named command, since group is still 0 then. Nameless
        // commands are passed over before this test, so their group 0 adds no separator at the
        // end.
        if (group != 0 && command.Group != group)
            items.push_back(Titled(QStringLiteral("-")));
        group = command.Group;

        vcl::TMenuItem item;
        item.Caption = command.Name;
        // Gives an empty sequence when the command has no keys, where first() would need one to be
        // there.
        item.ShortCut = command.Keys.value(0);
        // A null member pointer must not be called, so it is tested first: without Enabled the
        // item is always available, and without Checked it is never marked.
        item.Enabled = !command.Enabled || (form.*command.Enabled)();
        item.RadioItem = command.Checked != nullptr;
        item.Checked = command.Checked && (form.*command.Checked)();
        // The member pointer is copied into the handler, so a click does not depend on `commands`
        // still existing; only the form is held by reference.
        if (command.Run)
            item.OnClick = [&form, run = command.Run] { (form.*run)(); };

        // A submenu is continued only when it is the last item so far, so the two commands of
        // "Повторы" share one heading. A command between them, or a separator from a change of
        // group, would start a second heading of the same name. The test for a non-empty Items
        // keeps a plain command with the same caption from being taken for the heading.
        if (command.Submenu.isEmpty()) {
            items.push_back(std::move(item));
            continue;
        }
        // The commands of one submenu stand together in the table.
        if (items.empty() || items.back().Caption != command.Submenu || items.back().Items.empty())
            items.push_back(Titled(command.Submenu));
        // The last item is now the right heading, whether just added or found there.
        items.back().Items.push_back(std::move(item));
    }
    return items;
}
