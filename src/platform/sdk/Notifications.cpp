#include "platform/sdk/Notifications.h"

#include <cstdlib>
#include <system_error>

namespace quintaro {

using namespace std::chrono;

std::string_view NotificationStatusName(NotificationStatus status) {
  switch (status) {
    case NotificationStatus::Scheduled: return "scheduled";
    case NotificationStatus::Delivered: return "delivered";
    default: return "unknown";
  }
}

std::string FormatLocalDateTime(LocalTime t) { return FormatDateTime(UtcTime(t.time_since_epoch())); }

std::optional<LocalTime> ParseLocalDateTime(std::string_view text) {
  const auto t = ParseDateTime(text);
  if (!t) return std::nullopt;
  return LocalTime(t->time_since_epoch());
}

namespace {

constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS channel(
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  importance INTEGER NOT NULL,
  bypass_dnd INTEGER NOT NULL,
  show_badge INTEGER NOT NULL,
  lights INTEGER NOT NULL,
  vibration INTEGER NOT NULL,
  lock_screen_visibility INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS notification(
  id INTEGER PRIMARY KEY,
  channel TEXT NOT NULL,
  title TEXT NOT NULL,
  text TEXT NOT NULL,
  small_icon TEXT NOT NULL,
  large_icon TEXT NOT NULL,
  fire_local TEXT NOT NULL,
  status INTEGER NOT NULL CHECK (status IN (1, 2)));
CREATE INDEX IF NOT EXISTS notification_due ON notification(status, fire_local);
)sql";

constexpr std::string_view kSelect =
    "SELECT id, channel, title, text, small_icon, large_icon, fire_local, status FROM notification";

ScheduledNotification RowOf(const LocalStmt& s) {
  ScheduledNotification n;
  n.id = static_cast<int>(s.Int(0));
  n.channel = s.Text(1);
  n.content.title = s.Text(2);
  n.content.text = s.Text(3);
  n.content.small_icon = s.Text(4);
  n.content.large_icon = s.Text(5);
  n.content.fire_time = ParseLocalDateTime(s.Text(6)).value_or(LocalTime{});
  const auto st = s.Int(7);
  n.status = st == 1 ? NotificationStatus::Scheduled : st == 2 ? NotificationStatus::Delivered : NotificationStatus::Unknown;
  return n;
}

std::vector<ScheduledNotification> ListFrom(const LocalDb& db) {
  std::vector<ScheduledNotification> out;
  auto s = db.Prepare(std::string(kSelect) + " ORDER BY fire_local, id");
  while (s.Step()) out.push_back(RowOf(s));
  return out;
}

}  // namespace

// ---- the schedule ----------------------------------------------------------------------------

std::filesystem::path SqliteNotificationService::FileIn(const std::filesystem::path& data_dir) {
  return data_dir / "notifications.db";
}

std::unique_ptr<SqliteNotificationService> SqliteNotificationService::Open(const std::filesystem::path& data_dir,
                                                                           std::string* error, std::string* note,
                                                                           const Clock* clock) {
  auto db = LocalDb::Open(FileIn(data_dir), kSchema, LocalDb::Mode::ReadWrite, error, note, clock);
  if (!db) return nullptr;
  return std::unique_ptr<SqliteNotificationService>(new SqliteNotificationService(std::move(*db)));
}

std::unique_ptr<SqliteNotificationService> SqliteNotificationService::InMemory() {
  auto db = LocalDb::Open(":memory:", kSchema, LocalDb::Mode::ReadWrite, nullptr);
  if (!db) return nullptr;
  return std::unique_ptr<SqliteNotificationService>(new SqliteNotificationService(std::move(*db)));
}

SqliteNotificationService::SqliteNotificationService(LocalDb db) : db_(std::move(db)) { RefreshNextDue(); }

void SqliteNotificationService::RefreshNextDue() {
  next_due_.reset();
  auto s = db_.Prepare("SELECT MIN(fire_local) FROM notification WHERE status = 1");
  if (s.Step() && !s.IsNull(0)) next_due_ = ParseLocalDateTime(s.Text(0));
}

void SqliteNotificationService::RegisterChannel(const NotificationChannel& c) {
  db_.Prepare(
         "INSERT OR REPLACE INTO channel(id, name, description, importance, bypass_dnd, show_badge, lights, "
         "vibration, lock_screen_visibility) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
      .Bind(1, c.id)
      .Bind(2, c.name)
      .Bind(3, c.description)
      .Bind(4, std::int64_t{c.importance})
      .Bind(5, std::int64_t{c.bypass_dnd})
      .Bind(6, std::int64_t{c.show_badge})
      .Bind(7, std::int64_t{c.lights})
      .Bind(8, std::int64_t{c.vibration})
      .Bind(9, std::int64_t{c.lock_screen_visibility})
      .Run();
}

std::optional<NotificationChannel> SqliteNotificationService::Channel(std::string_view id) const {
  auto s = db_.Prepare(
      "SELECT id, name, description, importance, bypass_dnd, show_badge, lights, vibration, lock_screen_visibility "
      "FROM channel WHERE id = ?1");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  NotificationChannel c;
  c.id = s.Text(0);
  c.name = s.Text(1);
  c.description = s.Text(2);
  c.importance = static_cast<int>(s.Int(3));
  c.bypass_dnd = s.Int(4) != 0;
  c.show_badge = s.Int(5) != 0;
  c.lights = s.Int(6) != 0;
  c.vibration = s.Int(7) != 0;
  c.lock_screen_visibility = static_cast<int>(s.Int(8));
  return c;
}

NotificationStatus SqliteNotificationService::Status(int id) {
  auto s = db_.Prepare("SELECT status FROM notification WHERE id = ?1");
  s.Bind(1, std::int64_t{id});
  if (!s.Step()) return NotificationStatus::Unknown;
  switch (s.Int(0)) {
    case 1: return NotificationStatus::Scheduled;
    case 2: return NotificationStatus::Delivered;
    default: return NotificationStatus::Unknown;
  }
}

std::optional<LocalTime> SqliteNotificationService::FireTime(int id) {
  auto s = db_.Prepare("SELECT fire_local FROM notification WHERE id = ?1");
  s.Bind(1, std::int64_t{id});
  if (!s.Step()) return std::nullopt;
  return ParseLocalDateTime(s.Text(0));
}

void SqliteNotificationService::Cancel(int id) {
  db_.Prepare("DELETE FROM notification WHERE id = ?1").Bind(1, std::int64_t{id}).Run();
  RefreshNextDue();
}

namespace {
// The seven columns a notification is written with, bound in one place for update and send.
template <class Statement>
Statement& BindNotification(Statement& st, int id, const NotificationContent& n, std::string_view channel) {
  st.Bind(1, std::int64_t{id})
      .Bind(2, channel)
      .Bind(3, n.title)
      .Bind(4, n.text)
      .Bind(5, n.small_icon)
      .Bind(6, n.large_icon)
      .Bind(7, FormatLocalDateTime(n.fire_time));
  return st;
}
}  // namespace

void SqliteNotificationService::Update(int id, const NotificationContent& n, std::string_view channel) {
  auto st = db_.Prepare(
      "UPDATE notification SET channel = ?2, title = ?3, text = ?4, small_icon = ?5, large_icon = ?6, "
      "fire_local = ?7 WHERE id = ?1 AND status = 1");
  BindNotification(st, id, n, channel).Run();
  RefreshNextDue();
}

void SqliteNotificationService::Send(int id, const NotificationContent& n, std::string_view channel) {
  auto st = db_.Prepare(
      "INSERT OR REPLACE INTO notification(id, channel, title, text, small_icon, large_icon, fire_local, status) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1)");
  BindNotification(st, id, n, channel).Run();
  RefreshNextDue();
}

int SqliteNotificationService::Poll(LocalTime now) {
  if (!next_due_ || now < *next_due_) return 0;
  const std::string now_text = FormatLocalDateTime(now);
  std::vector<ScheduledNotification> due;
  {
    auto s = db_.Prepare(std::string(kSelect) + " WHERE status = 1 AND fire_local <= ?1 ORDER BY fire_local, id");
    s.Bind(1, now_text);
    while (s.Step()) due.push_back(RowOf(s));
  }
  db_.Prepare("UPDATE notification SET status = 2 WHERE status = 1 AND fire_local <= ?1").Bind(1, now_text).Run();
  RefreshNextDue();
  if (notifier_)
    for (const auto& n : due) notifier_->Show(n.content);
  return static_cast<int>(due.size());
}

std::vector<ScheduledNotification> SqliteNotificationService::List() const { return ListFrom(db_); }

std::optional<std::vector<ScheduledNotification>> ReadNotificationSchedule(const std::filesystem::path& data_dir,
                                                                           std::string* error) {
  const auto file = SqliteNotificationService::FileIn(data_dir);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::vector<ScheduledNotification>{};
  auto db = LocalDb::Open(file, {}, LocalDb::Mode::ReadOnly, error);
  if (!db) return std::nullopt;
  {
    auto probe = db->Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'notification'");
    if (!probe.Step()) return std::vector<ScheduledNotification>{};
  }
  return ListFrom(*db);
}

}  // namespace quintaro
