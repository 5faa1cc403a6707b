/*
 * Turns the arguments into a TCfgCommandLine and writes the help text. ParseCommandLine first
 * walks the arguments in order and stores what they set, then finds the command in kCommands and
 * holds the options it saw against that row. Options may therefore stand before or after the
 * command. Wrong usage is thrown as EUsageError, while a request for help ends the parsing at
 * once, before the command is checked.
 */
#include "CfgCommandLine.h"

#include <set>

#include "identity/ServiceIdentity.h"
#include "settings/IniSyntax.h"
#include "settings/PPPDevice.h"

namespace {

// The options --file, --create and --force are absent from these rows: ParseCommandLine lets them
// through for a command unless a separate check at its end refuses them.
struct TCommandOptions {
  const char16_t* Command;
  std::set<String> Required;
  std::set<String> Optional;
};

// A new command needs a row here. A new option also needs a place in the parser: a branch of its
// own for a flag, or one of the two sets below if it takes a value. Otherwise it is refused as
// unknown.
const TCommandOptions kCommands[] = {
    {u"list", {}, {u"--json"}},
    {u"check", {}, {}},
    {u"add",
     {u"--com", u"--tcp-port", u"--ip", u"--ip-kkt"},
     {u"--tcp-port-kkt", u"--socks-port", u"--dns", u"--no-apply"}},
    {u"add-auto", {u"--com"}, {u"--start-port", u"--tcp-port-kkt", u"--no-apply"}},
    {u"remove", {u"--com"}, {u"--no-apply"}},
    {u"where", {}, {}},
    {u"status", {}, {u"--json"}},
    {u"apply", {}, {}},
};

// Their values must read as 32-bit integers; the parser does not check the range.
const std::set<String> kNumberOptions = {u"--com", u"--tcp-port", u"--tcp-port-kkt", u"--socks-port", u"--start-port"};
// Their values are kept as written, without a look at the form of the address.
const std::set<String> kTextOptions = {u"--ip", u"--ip-kkt", u"--dns"};

}  // namespace

TCfgCommandLine ParseCommandLine(const std::vector<String>& AArgs) {
  TCfgCommandLine cl;
  // An administrator who runs the program bare or asks for help gets the help.
  if (AArgs.empty()) {
    cl.Help = true;
    return cl;
  }
  std::set<String> seen;
  for (size_t i = 0; i < AArgs.size(); ++i) {
    const String& arg = AArgs[i];
    // Help wins over what follows it but not over an error met before it: with --bad --help the
    // unknown option is refused first.
    if (arg == u"--help" || arg == u"-h" || arg == u"/?") {
      cl.Help = true;
      return cl;
    }
    // An argument without two leading dashes is the command, and a second one is refused. The word
    // help counts only in the command's place, so list help is an error.
    if (arg.size() < 2 || arg.compare(0, 2, u"--") != 0) {
      if (!cl.Command.empty()) throw EUsageError(u"лишний аргумент: " + arg);
      if (arg == u"help") {
        cl.Help = true;
        return cl;
      }
      cl.Command = arg;
      continue;
    }
    // Repeats are refused, flags included, so that no earlier value is silently replaced by a
    // later one. The set also serves the checks after the loop.
    if (!seen.insert(arg).second) throw EUsageError(u"параметр указан дважды: " + arg);
    if (arg == u"--create") {
      cl.Create = true;
    } else if (arg == u"--force") {
      cl.Force = true;
    } else if (arg == u"--json") {
      cl.Json = true;
    } else if (arg == u"--no-apply") {
      cl.NoApply = true;
    } else if (arg == u"--file" || kNumberOptions.count(arg) != 0 || kTextOptions.count(arg) != 0) {
      if (i + 1 >= AArgs.size()) throw EUsageError(u"нет значения параметра " + arg);
      // Moving the index on keeps the value from being parsed as an argument of its own, even if
      // it begins with dashes.
      const String& value = AArgs[++i];
      if (arg == u"--file") {
        // Only the file name is refused here when empty; an empty text is stored, which --dns
        // needs as it may be left empty.
        if (value.empty()) throw EUsageError(u"пустое имя файла в --file");
        cl.File = value;
      } else if (kTextOptions.count(arg) != 0) {
        cl.Texts[arg] = value;
      } else {
        int32_t number = 0;
        if (!TryStrToInt32(value, number)) throw EUsageError(u"значение " + arg + u" не число: " + value);
        cl.Numbers[arg] = number;
      }
    } else {
      throw EUsageError(u"неизвестный параметр: " + arg);
    }
  }
  // Reached when there were only options, such as --json alone.
  if (cl.Command.empty()) throw EUsageError(u"не указана команда");
  const TCommandOptions* found = nullptr;
  for (const TCommandOptions& c : kCommands)
    if (cl.Command == c.Command) found = &c;
  if (found == nullptr) throw EUsageError(u"неизвестная команда: " + cl.Command);
  // Checked after the loop because the command may come after its options. For instance, list
  // --com 5 is read without complaint and refused here.
  for (const String& option : seen) {
    const bool global = option == u"--file" || option == u"--create" || option == u"--force";
    if (!global && found->Required.count(option) == 0 && found->Optional.count(option) == 0)
      throw EUsageError(u"команда " + cl.Command + u" не принимает параметр " + option);
  }
  // The set is sorted and the first missing option is the one named: add --com 5 is told of --ip,
  // although --ip-kkt and --tcp-port are missing too.
  for (const String& option : found->Required)
    if (!cl.Has(option)) throw EUsageError(u"команде " + cl.Command + u" нужен параметр " + option);
  // where always asks the service manager and writes nothing; a named file,
  // --create or --force would be ignored silently.
  if (cl.Command == u"where")
    for (const char16_t* option : {u"--create", u"--file", u"--force"})
      if (seen.count(option) != 0) throw EUsageError(u"команда where не принимает параметр " + String(option));
  // status and apply concern the installed service, whose file is the one
  // beside it; apply --force sends a file that check finds faults in.
  if (cl.Command == u"status" && (cl.File || cl.Create || cl.Force))
    throw EUsageError(u"команда status не принимает параметры --file, --create и --force");
  if (cl.Command == u"apply" && (cl.File || cl.Create))
    throw EUsageError(u"команда apply не принимает параметры --file и --create");
  return cl;
}

// File names, the service name and the defaults come from the constants the program itself uses,
// so the help follows them. The waits of 120 and 60 s are written out in the text and have to be
// changed together with kStartWaitMs and kConfirmWaitMs.
String UsageText() {
  const String service = service_identity::kServiceName;
  const String settingsFile = service_identity::kSettingsFileName;
  // The defaults shown are those add and add-auto take.
  const String port = IntToString(register_key::kTcpPort.IntegerDefault);
  const String portKKT = IntToString(register_key::kTcpPortKkt.IntegerDefault);
  const String socksPort = IntToString(register_key::kSocksPort.IntegerDefault);
  const String dns = register_key::kDns.TextDefault;
  return u"Использование: tovrikcfg [--file ПУТЬ] [--create] [--force] КОМАНДА [ПАРАМЕТРЫ]\n"
         u"\n"
         u"Команды:\n"
         u"  list [--json]             параметры службы и список устройств\n"
         u"                            пример: tovrikcfg list --json\n"
         u"  check                     проверить каждую секцию файла так, как её прочитает служба\n"
         u"                            пример: tovrikcfg --file \"C:\\Program Files (x86)\\Tovrik\\" +
         settingsFile +
         u"\" check\n"
         u"                            (папка 32-битного пакета на 64-битной Windows;\n"
         u"                            на 32-битной и у 64-битного пакета - C:\\Program Files\\Tovrik)\n"
         u"  add --com N --tcp-port P --ip A --ip-kkt B\n"
         u"      [--tcp-port-kkt Q] [--socks-port S] [--dns D]\n"
         u"                            добавить устройство с проверкой (Q=" +
         portKKT + u", S=" + socksPort + u", D=" + dns +
         u");\n"
         u"                            A, B и D - адреса IPv4, D может быть пустым\n"
         u"                            пример: tovrikcfg add --com 5 --tcp-port 7790"
         u" --ip 192.168.1.11 --ip-kkt 192.168.1.12\n"
         u"  add-auto --com N [--start-port P] [--tcp-port-kkt Q]\n"
         u"                            добавить устройство со свободным портом и адресами\n"
         u"                            (P=" +
         port + u", Q=" + portKKT +
         u")\n"
         u"                            пример: tovrikcfg add-auto --com 5\n"
         u"  remove --com N            удалить устройство или секцию COMN, которую служба пропускает\n"
         u"                            пример: tovrikcfg remove --com 5\n"
         u"  apply [--force]           применить файл настроек к работающей службе, не останавливая её:\n"
         u"                            сначала проверить его, как check (с ошибками не отправлять без --force),\n"
         u"                            дождаться запуска службы, если она запускается (до 120 с),\n"
         u"                            и её записи о применении (до 60 с): что добавлено, изменено, удалено\n"
         u"                            (add, add-auto и remove делают это сами, если не указан --no-apply)\n"
         u"                            пример: tovrikcfg apply\n"
         u"  where                     показать файл настроек установленной службы\n"
         u"                            пример: tovrikcfg where\n"
         u"  status [--json]           состояние установленной службы и исход запуска каждого устройства\n"
         u"                            (код 0, только если служба работает, все устройства запущены\n"
         u"                            и служба не пропускает ни одной секции; иначе 1)\n"
         u"                            пример: tovrikcfg status\n"
         u"  help                      эта справка (также -h, --help, /? и запуск без аргументов)\n"
         u"\n"
         u"Параметры:\n"
         u"  --file ПУТЬ   файл настроек; без него берётся файл установленной службы " +
         service +
         u"\n"
         u"  --create      создать файл, если его нет\n"
         u"  --force       записать файл, даже если из него пропадут секции, которые служба пропускает;\n"
         u"                применить к работающей службе файл, в котором check находит ошибки\n"
         u"  --no-apply    add, add-auto, remove: не применять изменения к работающей службе;\n"
         u"                они вступят в силу при её следующем запуске или по команде tovrikcfg apply\n"
         u"\n"
         u"Коды завершения: 0 - успех, 1 - отказ или ошибка (check: предупреждения или пропущенные секции;\n"
         u"add, add-auto, remove: и когда файл записан, но к работающей службе не применён;\n"
         u"apply, add, add-auto, remove: и когда служба отвергла файл или не запустила устройство),\n"
         u"2 - ошибка в командной строке, 3 - команда применения отправлена службе, но та не подтвердила,\n"
         u"что применила файл.\n";
}
