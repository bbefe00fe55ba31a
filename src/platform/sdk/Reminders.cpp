// The parts of Reminders.h that are the same on every system: the switch, the digest, the
// autostart entry's text and starting the game from a notification.
#include "platform/sdk/Reminders.h"

#include <fstream>
#include <system_error>

#include "platform/store/Crypto.h"
#include "platform/system/Desktop.h"
#include "platform/system/DirLock.h"

namespace quintaro::reminders {

namespace fs = std::filesystem;

// These functions turn the player's switch into a file's presence and turn paths into text that
// other programs parse. The text builders work in layers: an argument is quoted for the program
// that will split it, and the result is then escaped for the file format that carries it, so the
// order of the two steps matters. DirDigest gives one directory one name however its path was
// written. StartGame probes the directory's lock before it launches anything. Failures come back
// as false or an empty optional, not as exceptions of their own.
bool IsOff(const fs::path& data_dir) {
  std::error_code ec;
  return fs::exists(data_dir / OFF_FILE, ec);
}

// Turning on a switch that is already on succeeds: removing a file that is not there sets no error
// code.
bool SetOff(const fs::path& data_dir, bool off, std::string* error) {
  const fs::path file = data_dir / OFF_FILE;
  std::error_code ec;
  if (!off) {
    fs::remove(file, ec);
    if (ec && error) *error = "cannot remove " + PathText(file) + ": " + ec.message();
    return !ec;
  }
  // A failure here is not reported by itself; the file below then cannot be written, and that is
  // the error returned.
  fs::create_directories(data_dir, ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "Notifications are off for this data directory (quintaro notifications on turns them on again).\n";
  // Closed before the check, so that a write failing only when the buffer is flushed is still
  // noticed.
  out.close();
  if (!out) {
    if (error) *error = "cannot write " + PathText(file);
    return false;
  }
  return true;
}

std::string DirDigest(const fs::path& data_dir) {
  std::error_code ec;
  fs::path absolute = fs::absolute(data_dir, ec).lexically_normal();
  // Without an absolute form the path is digested as given.
  if (ec) absolute = data_dir;
  // "DIR/" is DIR.
  if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path())
    absolute = absolute.parent_path();
  return crypto::Md5Hex(PathText(absolute)).substr(0, 16);
}

namespace {

// One argument of an Exec line, quoted: inside double quotes a '"', '`', '$' and '\' take a
// backslash, and '%' (a field code) is doubled. Nothing for a control character, which no entry
// can carry.
std::optional<std::string> ExecArgument(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // The cast keeps bytes from 0x80 up, as in accented names, from counting as negative and so as
    // control characters where char is signed.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// A desktop entry's string value: a backslash is itself escaped once more.
std::string EntryValue(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::optional<std::string> AutostartEntry(const fs::path& program, const fs::path& data_dir) {
  std::string exec;
  for (const std::string& arg : {PathText(program), std::string("reminders"), std::string("--data-dir"),
                                 PathText(data_dir)}) {
    // Quoting comes first and EntryValue runs over the finished line, because a reader undoes them
    // the other way round. A '$' in a path becomes \$ here and \\$ in the entry.
    const auto quoted = ExecArgument(arg);
    if (!quoted) return std::nullopt;
    exec += (exec.empty() ? "" : " ") + *quoted;
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quintaro reminders\n"
         "Comment=Shows Quintaro's reminders when they fall due while the game is closed\n"
         "Exec=" + EntryValue(exec) + "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

// Backslashes are held back and counted until the next character shows whether they stand before a
// quote.
std::string CommandLineArgument(const std::string& text) {
  std::string out = "\"";
  std::size_t slashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // One backslash before a quote gives 1 * 2 + 1 = 3 and then the quote, read back as a
    // backslash and a literal quote. Before another character the count is unchanged.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  return out + "\"";
}

namespace {
std::string XmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

std::string TaskXml(const DueRow& row, const fs::path& program, const fs::path& data_dir) {
  std::string start = FormatDateTime(UtcTime(row.fire.time_since_epoch()));  // a local time: no zone
  // The date takes the first ten characters, so index 10 is the separator before the time, which
  // the XML date format wants as a 'T'.
  start[10] = 'T';
  // Quoted for the command line here and escaped for XML below. The program has an element of its
  // own, so it needs only the XML step.
  const std::string args = "reminders --data-dir " + CommandLineArgument(PathText(data_dir));
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo><Author>Quintaro</Author>"
         "<Description>Shows a Quintaro reminder while the game is closed.</Description></RegistrationInfo>\n"
         "  <Triggers><TimeTrigger><StartBoundary>" + start +
         "</StartBoundary><Enabled>true</Enabled></TimeTrigger></Triggers>\n"
         "  <Principals><Principal id=\"Author\"><LogonType>InteractiveToken</LogonType></Principal></Principals>\n"
         "  <Settings><StartWhenAvailable>true</StartWhenAvailable>"
         "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
         "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries><ExecutionTimeLimit>PT15M</ExecutionTimeLimit>"
         "<Enabled>true</Enabled></Settings>\n"
         "  <Actions Context=\"Author\"><Exec><Command>" + XmlText(PathText(program)) + "</Command><Arguments>" +
         XmlText(args) + "</Arguments></Exec></Actions>\n"
         "</Task>\n";
}

bool StartGame(const fs::path& data_dir, std::string* error) {
  {
    // A game already on the data directory would only refuse the second one with a message box.
    DirLock::Result probe = DirLock::Take(data_dir);
    // Only a lock held elsewhere stops the start. The probe's scope ends before the launch, so
    // that it is not itself in the new game's way.
    if (probe.heldElsewhere) {
      if (error) *error = "a game is already running on " + PathText(data_dir);
      return false;
    }
  }
  const fs::path program = ExecutablePath();
  if (program.empty()) {
    if (error) *error = "the game's program cannot be found";
    return false;
  }
  return StartDetached(program, {"--data-dir", PathText(data_dir)}, error);
}

}  // namespace quintaro::reminders
