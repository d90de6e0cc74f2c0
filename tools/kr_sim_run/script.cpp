/*
 * Turns script text into timed commands, or into the first error with its line number. Each line
 * is cut into words, the first is read as the tick, and the rest goes to a command parser that
 * checks the argument count before it reads any argument. Tower and ability names are resolved to
 * indexes through the configuration; whether a command is legal in play is left to the simulation.
 * The words are views into the text, so the text must stay alive while parsing runs.
 */
#include "script.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>

namespace kr_sim_run {
namespace {

namespace cmd = kr_sim::sim::command;

// The whole word must be used up, so "1.5x" is refused. from_chars also accepts "inf" and "nan",
// which the finite check turns away.
std::optional<float> parse_float(std::string_view s) {
  float v = 0.0f;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc{} || res.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A configuration id, or a plain index into the list (an index past the end is the
// simulation's to refuse).
template <typename Record>
std::optional<std::size_t> parse_kind(std::string_view s, const std::vector<Record>& list) {
  // Ids are tried before numbers, so a record whose id is "2" wins over the record at index 2.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id == s) return i;
  }
  return parse_uint<std::size_t>(s);
}

// Counts '\r' as a blank, so files with Windows line ends parse the same. Runs of blanks give no
// empty words, which lets callers use front() on each word.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// A string in the result is the error message. Needs at least two words, the tick in w[0] and the
// name in w[1], which parse_script ensures.
std::variant<kr_sim::sim::PlayerCommand, std::string> parse_command(
    const std::vector<std::string_view>& w, const kr_sim::config::GameConfig& config) {
  const std::string_view name = w[1];
  const std::size_t args = w.size() - 2;
  // Gives a message when the count is wrong. Each branch must call it before touching w[2] and
  // later words, as nothing else guards those reads.
  auto want = [&](std::size_t n) -> std::optional<std::string> {
    if (args == n) return std::nullopt;
    return "'" + std::string(name) + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
  };
  auto id_arg = [&](std::size_t i) { return parse_uint<std::uint32_t>(w[i]); };

  if (name == "place") {
    if (auto e = want(3)) return *e;
    const auto type = parse_kind(w[2], config.towers);
    const auto col = parse_uint<std::size_t>(w[3]);
    const auto row = parse_uint<std::size_t>(w[4]);
    // The kind is reported ahead of the cell, so a line with both wrong names the tower.
    if (!type) return "unknown tower '" + std::string(w[2]) + "'";
    if (!col || !row) return "bad cell";
    return cmd::PlaceTower{*type, {*col, *row}};
  }
  if (name == "upgrade" || name == "sell") {
    if (auto e = want(1)) return *e;
    const auto id = id_arg(2);
    if (!id) return "bad tower id";
    if (name == "upgrade") return cmd::UpgradeTower{*id};
    return cmd::SellTower{*id};
  }
  if (name == "branch") {
    if (auto e = want(2)) return *e;
    const auto id = id_arg(2);
    const auto index = parse_uint<std::size_t>(w[3]);
    if (!id || !index) return "bad tower id or branch index";
    return cmd::ChooseBranch{*id, *index};
  }
  if (name == "target") {
    if (auto e = want(2)) return *e;
    const auto id = id_arg(2);
    if (!id) return "bad tower id";
    using kr_sim::sim::TargetMode;
    if (w[3] == "first") return cmd::SetTargetMode{*id, TargetMode::First};
    if (w[3] == "closest") return cmd::SetTargetMode{*id, TargetMode::Closest};
    if (w[3] == "strongest") return cmd::SetTargetMode{*id, TargetMode::Strongest};
    return "target mode must be first, closest or strongest";
  }
  if (name == "wave") {
    if (auto e = want(0)) return *e;
    return cmd::CallNextWave{};
  }
  if (name == "cast") {
    if (auto e = want(3)) return *e;
    const auto ability = parse_kind(w[2], config.abilities);
    const auto x = parse_float(w[3]);
    const auto z = parse_float(w[4]);
    if (!ability) return "unknown ability '" + std::string(w[2]) + "'";
    if (!x || !z) return "bad point";
    return cmd::CastAbility{*ability, {*x, *z}};
  }
  return "unknown command '" + std::string(name) + "'";
}

}  // namespace

std::variant<std::vector<ScriptCommand>, ScriptError> parse_script(std::string_view text,
                                                                   const kr_sim::config::GameConfig& config) {
  std::vector<ScriptCommand> out;
  std::size_t number = 0;
  std::size_t pos = 0;
  // The <= gives the text after the last newline its own round, even when it is empty, and the
  // blank line is then skipped. Setting pos to end + 1 takes it past the size after that, which
  // ends the loop.
  while (pos <= text.size()) {
    // find gives npos on a last line without a newline, and min turns that into the end of the
    // text.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    const auto words = split(line);
    // Skipped lines have already been counted, so error numbers match the file. A '#' only starts
    // a comment as the first word: "5 wave # go" fails, because "#" and "go" count as two
    // arguments.
    if (words.empty() || words[0].front() == '#') continue;
    if (words.size() < 2) return ScriptError{number, "expected TICK COMMAND ARGS..."};
    const auto tick = parse_uint<std::uint64_t>(words[0]);
    if (!tick) return ScriptError{number, "bad tick '" + std::string(words[0]) + "'"};
    auto parsed = parse_command(words, config);
    if (auto* message = std::get_if<std::string>(&parsed)) return ScriptError{number, *message};
    out.push_back({*tick, std::get<kr_sim::sim::PlayerCommand>(parsed)});
  }
  return out;
}

}  // namespace kr_sim_run
