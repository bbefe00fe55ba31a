/*
 * Keeps a schedule of notifications in SQLite and shows the due ones, with several processes able
 * to share the file. Send, Update and Cancel edit rows and refresh next_due_, the cached earliest
 * due time that lets Poll return early. When something is due, Poll has ClaimDue mark each row
 * missed or take it for showing, passes the taken ones to the notifier, and Finish records the
 * outcome. Each change of state is an UPDATE conditional on the state it expects, so two processes
 * cannot both take the same row. Notifier answers collect in answers_ and are settled only inside
 * Poll.
 */
#include "platform/sdk/Notifications.h"

#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>


namespace quintaro {

using namespace std::chrono;

std::string_view NotificationStatusName(NotificationStatus status) {
  switch (status) {
    case NotificationStatus::Scheduled: return "scheduled";
    case NotificationStatus::Delivered: return "delivered";
    default: return "unknown";
  }
}

// Only the type changes, with no time zone conversion: 09:00 local is written with the digits
// 09:00, and ParseLocalDateTime reads it back the same way.
std::string FormatLocalDateTime(LocalTime t) { return FormatDateTime(UtcTime(t.time_since_epoch())); }

std::optional<LocalTime> ParseLocalDateTime(std::string_view text) {
  const auto t = ParseDateTime(text);
  if (!t) return std::nullopt;
  return LocalTime(t->time_since_epoch());
}

// These words are stored in the state column, so they must match the table's CHECK list and
// StateFrom.
std::string_view NotificationStateName(NotificationState state) {
  switch (state) {
    case NotificationState::Scheduled: return "scheduled";
    case NotificationState::Showing: return "showing";
    case NotificationState::Delivered: return "delivered";
    case NotificationState::Missed: return "missed";
    case NotificationState::Failed: return "failed";
  }
  return "scheduled";
}

// Stored in the grace column; the words must match the table's CHECK list and GraceFrom.
std::string_view NotificationGraceName(NotificationGrace grace) {
  switch (grace) {
    case NotificationGrace::WhileTrue: return "while_true";
    case NotificationGrace::Day: return "day";
    case NotificationGrace::OwnDate: return "own_date";
  }
  return "day";
}

// Returns the reason a notification is too late to show, or nothing when it may still be shown.
// WhileTrue has no time limit here; ClaimDue asks still_true_ about it instead.
std::optional<std::string> BeyondGrace(NotificationGrace grace, LocalTime fire, LocalTime now) {
  switch (grace) {
    case NotificationGrace::WhileTrue: return std::nullopt;
    case NotificationGrace::Day:
      // For a fire time of Monday 09:00, Tuesday 08:59 is still in time and Tuesday 09:00 exactly
      // is too late.
      if (now - fire >= hours(24)) return "more than a day late";
      return std::nullopt;
    case NotificationGrace::OwnDate:
      // Compares calendar dates, not elapsed time: due at 23:50, it is already too late at 00:05,
      // fifteen minutes on.
      if (floor<days>(now) != floor<days>(fire)) return "its date has passed";
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// The notification table's columns, written once: the fresh schema and the move from the earlier
// layout both create the table from this.
constexpr std::string_view kNotificationColumns = R"sql((
  id INTEGER PRIMARY KEY,
  channel TEXT NOT NULL,
  title TEXT NOT NULL,
  text TEXT NOT NULL,
  small_icon TEXT NOT NULL,
  large_icon TEXT NOT NULL,
  fire_local TEXT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('scheduled', 'showing', 'delivered', 'missed', 'failed')),
  grace TEXT NOT NULL CHECK (grace IN ('while_true', 'day', 'own_date')),
  reason TEXT NOT NULL DEFAULT '',
  claim TEXT NOT NULL DEFAULT '',
  changed_local TEXT NOT NULL DEFAULT '');
)sql";

// The index comes after the layout check: a schedule written by an earlier version is moved over
// to this layout first (MoveOverEarlierLayout).
const std::string& Schema() {
  // The column text carries its own brackets and closing semicolon, so it must directly follow the
  // table name.
  static const std::string schema = std::string(R"sql(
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
CREATE TABLE IF NOT EXISTS notification)sql") + std::string(kNotificationColumns);
  return schema;
}

constexpr std::string_view kIndex = "CREATE INDEX IF NOT EXISTS notification_state_due ON notification(state, fire_local)";

// The earlier layout had a numeric status (1 scheduled, 2 delivered) and no grace: its rows keep
// their place and are held to a day's grace.
const std::string& MoveOver() {
  // The old table is renamed first so that the new one can take its name, and dropped only after
  // its rows are copied. Several statements run here, so the caller wraps them in a transaction.
  static const std::string move_over = std::string(R"sql(
ALTER TABLE notification RENAME TO notification_earlier;
CREATE TABLE notification)sql") + std::string(kNotificationColumns) + R"sql(INSERT INTO notification(id, channel, title, text, small_icon, large_icon, fire_local, state, grace)
  SELECT id, channel, title, text, small_icon, large_icon, fire_local,
         CASE status WHEN 1 THEN 'scheduled' ELSE 'delivered' END, 'day' FROM notification_earlier;
DROP TABLE notification_earlier;
)sql";
  return move_over;
}

// RowOf reads these by position, so a column added or moved here needs the same change there and
// in kEarlierColumns.
constexpr std::string_view kColumns =
    "id, channel, title, text, small_icon, large_icon, fire_local, state, grace, reason";
// Gives the same ten values in the same order from the earlier layout: status 1 reads as
// scheduled, other numbers as delivered, with a day's grace and an empty reason.
constexpr std::string_view kEarlierColumns =
    "id, channel, title, text, small_icon, large_icon, fire_local, "
    "CASE status WHEN 1 THEN 'scheduled' ELSE 'delivered' END, 'day', ''";

bool HasColumn(const LocalDb& db, std::string_view column) {
  // A missing table yields no rows rather than an error, so the answer is then false.
  auto s = db.Prepare("SELECT 1 FROM pragma_table_info('notification') WHERE name = ?1");
  s.Bind(1, column);
  return s.Step();
}

bool MoveOverEarlierLayout(const LocalDb& db, std::string* error) {
  // A cheap test without a lock; a file in the new layout, or without the table, needs no move.
  if (!HasColumn(db, "status")) return true;
  // Two processes may open an earlier schedule at once: the first moves it over, the second finds
  // it done once it has the write lock.
  if (!db.Exec("BEGIN IMMEDIATE")) {
    if (error) *error = "notifications.db: " + db.LastError();
    return false;
  }
  // The column is looked for again now that the write lock is held, since another process may have
  // finished the move while this one waited. A failed move is rolled back, leaving the earlier
  // table as it was.
  if (HasColumn(db, "status") && !db.Exec(MoveOver())) {
    if (error) *error = "notifications.db: cannot move the schedule to the new layout: " + db.LastError();
    db.Exec("ROLLBACK");
    return false;
  }
  return db.Exec("COMMIT");
}

NotificationState StateFrom(std::string_view text) {
  if (text == "showing") return NotificationState::Showing;
  if (text == "delivered") return NotificationState::Delivered;
  if (text == "missed") return NotificationState::Missed;
  if (text == "failed") return NotificationState::Failed;
  // Unrecognised text counts as scheduled; the table's CHECK keeps such text out of the new
  // layout.
  return NotificationState::Scheduled;
}

NotificationGrace GraceFrom(std::string_view text) {
  if (text == "while_true") return NotificationGrace::WhileTrue;
  if (text == "own_date") return NotificationGrace::OwnDate;
  return NotificationGrace::Day;
}

NotificationStatus StatusOf(NotificationState state) {
  switch (state) {
    case NotificationState::Scheduled: return NotificationStatus::Scheduled;
    case NotificationState::Showing:
    case NotificationState::Delivered: return NotificationStatus::Delivered;
    // Missed and failed rows report Unknown, just like an id that has no row.
    default: return NotificationStatus::Unknown;
  }
}

// One row, read in the order of kColumns.
ScheduledNotification RowOf(const LocalStmt& s) {
  ScheduledNotification n;
  n.id = static_cast<int>(s.Int(0));
  n.channel = s.Text(1);
  n.content.title = s.Text(2);
  n.content.text = s.Text(3);
  n.content.small_icon = s.Text(4);
  n.content.large_icon = s.Text(5);
  // An unreadable time becomes the epoch, so the row is still listed.
  n.content.fire_time = ParseLocalDateTime(s.Text(6)).value_or(LocalTime{});
  n.state = StateFrom(s.Text(7));
  n.status = StatusOf(n.state);
  n.content.grace = GraceFrom(s.Text(8));
  n.reason = s.Text(9);
  return n;
}

std::vector<ScheduledNotification> ListFrom(const LocalDb& db, std::string_view columns) {
  std::vector<ScheduledNotification> out;
  auto s = db.Prepare("SELECT " + std::string(columns) + " FROM notification ORDER BY fire_local, id");
  while (s.Step()) out.push_back(RowOf(s));
  return out;
}

std::string ClaimMark() {
  // Two random numbers joined, such as 12-345, drawn once per service object. ClaimDue writes the
  // mark into the rows it takes, so that Finish settles only this object's rows.
  std::random_device random;
  return std::to_string(random()) + "-" + std::to_string(random());
}

}  // namespace

// ---- the schedule ----------------------------------------------------------------------------

std::filesystem::path SqliteNotificationService::FileIn(const std::filesystem::path& data_dir) {
  return data_dir / "notifications.db";
}

std::unique_ptr<SqliteNotificationService> SqliteNotificationService::Open(const std::filesystem::path& data_dir,
                                                                           std::string* error, std::string* note,
                                                                           const Clock* clock) {
  // A schedule of the earlier layout is moved over before the file's tables are held to today's
  // shape, or it would be kept aside as another program's file.
  std::error_code ec;
  // With the error code given, a failed check counts as "no file" instead of throwing, and the
  // Open below reports the trouble.
  if (std::filesystem::exists(FileIn(data_dir), ec)) {
    auto earlier = LocalDb::Open(FileIn(data_dir), "", LocalDb::Mode::ReadWrite, error, note, clock);
    if (!earlier) return nullptr;
    if (!MoveOverEarlierLayout(*earlier, error)) return nullptr;
  }
  auto db = LocalDb::Open(FileIn(data_dir), Schema(), LocalDb::Mode::ReadWrite, error, note, clock);
  if (!db) return nullptr;
  // Must follow the move: the index names the state column, which the earlier layout lacks.
  if (!db->Exec(kIndex)) {
    if (error && error->empty()) *error = "notifications.db: " + db->LastError();
    return nullptr;
  }
  return std::unique_ptr<SqliteNotificationService>(new SqliteNotificationService(std::move(*db)));
}

std::unique_ptr<SqliteNotificationService> SqliteNotificationService::InMemory() {
  auto db = LocalDb::Open(":memory:", Schema(), LocalDb::Mode::ReadWrite, nullptr);
  if (!db || !db->Exec(kIndex)) return nullptr;
  return std::unique_ptr<SqliteNotificationService>(new SqliteNotificationService(std::move(*db)));
}

SqliteNotificationService::SqliteNotificationService(LocalDb db) : db_(std::move(db)), claim_(ClaimMark()) {
  RefreshNextDue();
}

void SqliteNotificationService::RefreshNextDue() {
  // Cleared first, so with nothing scheduled it stays empty and Poll stops early. MIN over no rows
  // still gives one row holding NULL, hence the second test.
  next_due_.reset();
  auto s = db_.Prepare("SELECT MIN(fire_local) FROM notification WHERE state = 'scheduled'");
  if (s.Step() && !s.IsNull(0)) next_due_ = ParseLocalDateTime(s.Text(0));
}

void SqliteNotificationService::RegisterChannel(const NotificationChannel& c) {
  // Registering an id again replaces the whole row, so the latest settings win.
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
  auto s = db_.Prepare("SELECT state FROM notification WHERE id = ?1");
  s.Bind(1, std::int64_t{id});
  if (!s.Step()) return NotificationStatus::Unknown;
  return StatusOf(StateFrom(s.Text(0)));
}

std::optional<LocalTime> SqliteNotificationService::FireTime(int id) {
  // Missed and failed rows are left out, in line with Status, which calls them Unknown.
  auto s = db_.Prepare("SELECT fire_local FROM notification WHERE id = ?1 AND state IN ('scheduled', 'showing', 'delivered')");
  s.Bind(1, std::int64_t{id});
  if (!s.Step()) return std::nullopt;
  return ParseLocalDateTime(s.Text(0));
}

void SqliteNotificationService::Cancel(int id) {
  // Deletes the row whatever its state. If it was being shown, the later Finish finds no row to
  // update.
  db_.Prepare("DELETE FROM notification WHERE id = ?1").Bind(1, std::int64_t{id}).Run();
  RefreshNextDue();
}

namespace {
// The columns a notification is written with, bound in one place for update and send.
template <class Statement>
Statement& BindNotification(Statement& st, int id, const NotificationContent& n, std::string_view channel) {
  // Both statements that use this must number their parameters alike, from ?1 for the id to ?8 for
  // the grace.
  st.Bind(1, std::int64_t{id})
      .Bind(2, channel)
      .Bind(3, n.title)
      .Bind(4, n.text)
      .Bind(5, n.small_icon)
      .Bind(6, n.large_icon)
      .Bind(7, FormatLocalDateTime(n.fire_time))
      .Bind(8, NotificationGraceName(n.grace));
  return st;
}
}  // namespace

void SqliteNotificationService::Update(int id, const NotificationContent& n, std::string_view channel) {
  // Only a row still scheduled is changed; an unknown id, or one already showing or settled, is
  // left alone and no row is created.
  auto st = db_.Prepare(
      "UPDATE notification SET channel = ?2, title = ?3, text = ?4, small_icon = ?5, large_icon = ?6, "
      "fire_local = ?7, grace = ?8 WHERE id = ?1 AND state = 'scheduled'");
  BindNotification(st, id, n, channel).Run();
  RefreshNextDue();
}

void SqliteNotificationService::Send(int id, const NotificationContent& n, std::string_view channel) {
  // Replaces any row with this id, whatever its state, and starts it afresh: reason, claim and
  // changed_local are not listed, so they return to their empty defaults.
  auto st = db_.Prepare(
      "INSERT OR REPLACE INTO notification(id, channel, title, text, small_icon, large_icon, fire_local, grace, "
      "state) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'scheduled')");
  BindNotification(st, id, n, channel).Run();
  RefreshNextDue();
}

// Settles a row that is still scheduled for the very time the caller read. If another process has
// moved it from 09:00 to 18:00 meanwhile, the fire text no longer matches, nothing changes and the
// result is false.
bool SqliteNotificationService::Mark(int id, std::string_view fire, NotificationState state, std::string_view reason,
                                     LocalTime now) {
  auto st = db_.Prepare(
      "UPDATE notification SET state = ?3, reason = ?4, changed_local = ?5 "
      "WHERE id = ?1 AND state = 'scheduled' AND fire_local = ?2");
  st.Bind(1, std::int64_t{id}).Bind(2, fire).Bind(3, NotificationStateName(state)).Bind(4, reason);
  st.Bind(5, FormatLocalDateTime(now));
  return st.Run() && db_.Changes() == 1;
}

// Takes the due rows this process is to show. It first fails abandoned ones, then lists what is
// due, and for each either marks it missed or claims it. The returned content must be shown and
// then passed to Finish, or the rows stay in the showing state.
std::vector<SqliteNotificationService::Claimed> SqliteNotificationService::ClaimDue(LocalTime now,
                                                                                   NotificationEvents& events) {
  const std::string now_text = FormatLocalDateTime(now);
  // A row some process took to show and never settled (it was killed while showing) is not left
  // "showing" for ever.
  {
    // At 12:00:00 this fails rows another process took before 11:55:00. This object's own claims
    // are exempt, as its notifier may still answer. The time comparison is on text, so it relies
    // on the stored format sorting in time order.
    auto stale = db_.Prepare(
        "UPDATE notification SET state = 'failed', reason = 'the process showing it stopped', changed_local = ?1 "
        "WHERE state = 'showing' AND claim <> ?2 AND changed_local < ?3");
    stale.Bind(1, now_text).Bind(2, claim_).Bind(3, FormatLocalDateTime(now - minutes(5))).Run();
  }
  struct Due {
    int id;
    std::string fire;
    NotificationGrace grace;
  };
  // Due rows are gathered before any is changed, so the read is over when the updates begin.
  std::vector<Due> due;
  {
    auto s = db_.Prepare(
        "SELECT id, fire_local, grace FROM notification WHERE state = 'scheduled' AND fire_local <= ?1 "
        "ORDER BY fire_local, id");
    s.Bind(1, now_text);
    while (s.Step()) due.push_back({static_cast<int>(s.Int(0)), s.Text(1), GraceFrom(s.Text(2))});
  }
  // off_ is asked once per batch, and only if something is due.
  const bool off = !due.empty() && off_ && off_();
  std::vector<Claimed> claimed;
  for (const Due& d : due) {
    const LocalTime fire = ParseLocalDateTime(d.fire).value_or(now);
    std::optional<std::string> why;
    // The first reason that applies is the one recorded: switched off, then too late, then no
    // longer true. still_true_ is therefore asked only about WhileTrue rows that could otherwise
    // be shown.
    if (off) why = "notifications are off";
    else if (auto late = BeyondGrace(d.grace, fire, now)) why = std::move(late);
    else if (d.grace == NotificationGrace::WhileTrue && still_true_ && !still_true_(d.id)) why = "no longer true";
    if (why) {
      // Another process may have settled it meanwhile: only the one whose update changed it says so.
      if (Mark(d.id, d.fire, NotificationState::Missed, *why, now)) {
        events.missed.push_back(d.id);
        Log("notification " + std::to_string(d.id) + " missed: " + *why + " (due " + d.fire + ")");
      }
      continue;
    }
    // The one UPDATE that decides who shows it: whoever changes the row from scheduled to showing.
    auto take = db_.Prepare(
        "UPDATE notification SET state = 'showing', claim = ?3, reason = '', changed_local = ?4 "
        "WHERE id = ?1 AND state = 'scheduled' AND fire_local = ?2 "
        "RETURNING title, text, small_icon, large_icon, grace");
    take.Bind(1, std::int64_t{d.id}).Bind(2, d.fire).Bind(3, claim_).Bind(4, now_text);
    std::optional<Claimed> mine;
    // The content comes from RETURNING, not the earlier list, so an Update made in between is
    // shown with its new text. No row back means another process took it, or it was moved or
    // cancelled. Stepping to the end completes the statement before its success is judged.
    while (take.Step()) {
      NotificationContent c;
      c.title = take.Text(0);
      c.text = take.Text(1);
      c.small_icon = take.Text(2);
      c.large_icon = take.Text(3);
      c.grace = GraceFrom(take.Text(4));
      c.fire_time = fire;
      mine = Claimed{d.id, std::move(c)};
    }
    if (mine && !take.Failed()) claimed.push_back(std::move(*mine));
  }
  return claimed;
}

void SqliteNotificationService::Finish(int id, const DeliveryResult& result, LocalTime now, NotificationEvents& events) {
  std::erase(showing_, id);
  // The claim must be this object's own. A row that was sent again while showing is scheduled with
  // an empty claim, so an answer for the old showing does not settle the new one.
  auto st = db_.Prepare(
      "UPDATE notification SET state = ?2, reason = ?3, changed_local = ?4 "
      "WHERE id = ?1 AND state = 'showing' AND claim = ?5");
  st.Bind(1, std::int64_t{id})
      .Bind(2, NotificationStateName(result.shown ? NotificationState::Delivered : NotificationState::Failed))
      .Bind(3, result.reason)
      .Bind(4, FormatLocalDateTime(now))
      .Bind(5, claim_)
      .Run();
  const std::string name = "notification " + std::to_string(id);
  if (result.shown) {
    events.delivered.push_back(id);
    Log(notifier_ ? name + " shown by " + shown_by_ : name + " delivered (nothing to show it on in this run)");
  } else {
    events.failed.push_back(id);
    Log(name + " failed: " + result.reason);
  }
}

// One round: collect answers to earlier notifications, settle them, then take and show what is
// due. The events returned cover both parts.
NotificationEvents SqliteNotificationService::Poll(LocalTime now) {
  NotificationEvents events;
  auto settle = [&] {
    // The list is emptied before the answers are worked through, so each is settled once.
    for (const Answer& a : std::exchange(*answers_, {})) Finish(a.id, a.result, now, events);
  };
  // The notifier is pumped only while an answer is outstanding.
  if (notifier_ && !showing_.empty()) notifier_->Pump();
  settle();
  // Most of the saving is here: the due query and the claims are skipped until the cached time
  // arrives. Answers have already been settled above, so they do not wait for it.
  if (!next_due_ || now < *next_due_) return events;
  for (Claimed& c : ClaimDue(now, events)) {
    if (!notifier_) {
      // Without a notifier the row still goes through the claim and counts as delivered, so the
      // schedule moves on the same way.
      Finish(c.id, DeliveryResult{true, {}, 0}, now, events);
      continue;
    }
    showing_.push_back(c.id);
    // The callback only adds to the list, through a weak pointer: an answer arriving after the
    // service has gone is dropped instead of touching freed memory. It captures the id, not the
    // service.
    notifier_->Show(c.content, [answers = std::weak_ptr(answers_), id = c.id](const DeliveryResult& r) {
      if (auto list = answers.lock()) list->push_back({id, r});
    });
  }
  settle();  // what the notifier could answer at once
  // The rows just handled are no longer scheduled, so the cached time must move to the next one or
  // be cleared.
  RefreshNextDue();
  return events;
}

std::vector<ScheduledNotification> SqliteNotificationService::List() const { return ListFrom(db_, kColumns); }

// Reads the schedule without changing it. A missing file or a file without the table gives an
// empty list; nullopt means the file could not be opened.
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
  // A schedule an earlier version wrote is read as it is; the game moves it over when it opens it.
  return ListFrom(*db, HasColumn(*db, "state") ? kColumns : kEarlierColumns);
}

}  // namespace quintaro
