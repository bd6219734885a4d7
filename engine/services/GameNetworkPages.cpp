/*
 * Builds complete HTML pages as strings for achievements, leaderboards and the wait before scores
 * arrive. Each page is head, then top, then its rows, then the closing tags, with styles inline so
 * that it needs no other file. Names, titles, notes and score texts pass through escapeHtml, since
 * some come from outside the program. leaderboardScoresFrom turns a JSON list into the score
 * entries that leaderboardsPage can show. The functions keep no state between calls.
 */
#include "engine/services/GameNetworkPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine::services {

namespace {

// Cuts the fraction off without rounding: 99.9 gives "99" and -2.7 gives "-2". Infinity and NaN
// give "0".
std::string wholeNumber(double value) {
    if (!std::isfinite(value)) return "0";
    char text[32];
    // Converting a double outside the range of long long is undefined, so the value is first
    // limited to 1e15 either way. That is at most 16 digits and a sign, well within the buffer.
    std::snprintf(text, sizeof text, "%lld",
                  static_cast<long long>(std::trunc(std::fmin(std::fmax(value, -1e15), 1e15))));
    return text;
}

std::string head(const std::string& title, const GameNetworkPageStyle& style) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
           "</title><style>"
           "body{margin:0;padding:0 0 16px 0;background:#2b1846;color:#f4ecff;font-family:'" +
           escapeHtml(style.font) +
           "',sans-serif;font-size:15px}"
           ".title{background:#4a2a73;color:#ffe866;font-size:24px;font-weight:bold;text-align:center;"
           "padding:12px 8px 6px 8px}"
           ".status{background:#4a2a73;color:#c9b3ea;font-size:12px;text-align:center;padding:0 8px 10px 8px}"
           ".board{color:#ff9fc0;font-size:18px;font-weight:bold;margin:14px 12px 4px 12px}"
           ".note{color:#b79fd8;font-size:12px;margin:0 12px 4px 12px}"
           ".row{margin:6px 10px;padding:8px 10px;background:#3b2160;border-radius:10px}"
           ".locked{background:#2f1a4d;color:#9d88bd}"
           ".mark{display:inline-block;width:12px;height:12px;border-radius:6px;background:#7dffb0;"
           "margin-right:8px;vertical-align:middle}"
           ".locked .mark{background:#5a4680}"
           ".points{color:#ffe866;float:right}"
           ".locked .points{color:#9d88bd}"
           ".empty{margin:6px 12px;color:#9d88bd}"
           "td{padding:4px 6px}"
           "table{width:296px;margin:0 12px;border-collapse:collapse}"
           ".rank{color:#ff9fc0;width:28px}"
           ".score{text-align:right;color:#ffe866}"
           "a.close{display:block;margin:10px auto 0 auto;width:120px;padding:7px 0;text-align:center;"
           "background:#ff6f91;color:#2b1846;border-radius:14px;text-decoration:none;font-size:18px;"
           "font-weight:bold}"
           "</style></head><body>";
}

// The link changes only the fragment of the page's address, so following it loads no other page.
std::string closeLink() {
    return std::string("<a class=\"close\" href=\"#") + kGameNetworkCloseFragment + "\">CLOSE</a>";
}

// The title bar, with a way out at the top as well as at the end of a long page.
std::string top(const std::string& title, const std::string& status) {
    return "<div class=\"title\">" + escapeHtml(title) + "</div><div class=\"status\">" + escapeHtml(status) +
           closeLink() + "</div>";
}

std::string end() {
    return closeLink() + "</body></html>";
}

}  // namespace

// Keeps the order of the list and does not sort, so the input has to be best first already.
// Anything but a table gives an empty result.
std::vector<LeaderboardScore> leaderboardScoresFrom(const Value& list, size_t cap) {
    std::vector<LeaderboardScore> out;
    if (!list.isTable()) return out;
    for (const Value& item : list.asTable().items()) {
        // The cap counts accepted entries, not items read: with a cap of 2, a list of good,
        // broken, good still yields two scores.
        if (out.size() >= cap) break;
        auto entry = item.tableOrNone();
        if (!entry) continue;
        Value score = entry->get("score");
        // An entry without a finite number as its score is skipped, while a missing player name is
        // only replaced by "?".
        if (!score.isNumber() || !std::isfinite(score.asNumber())) continue;
        out.push_back({.player = entry->text("player", "?"),
                       .score = score.asNumber(),
                       .displayText = entry->text("displayText")});
    }
    return out;
}

std::string achievementsPage(const AchievementsView& view, const std::string& status,
                             const GameNetworkPageStyle& style) {
    // Totals cover all entries, unlocked or not. One unlocked achievement of 10 points and one
    // locked of 25 read "1 of 2 unlocked, 10 of 35 points".
    double points = 0, earned = 0;
    size_t unlocked = 0;
    for (const auto& e : view.entries) {
        points += e.points;
        if (e.unlocked) ++unlocked, earned += e.points;
    }
    std::string html = head("Achievements", style) + top("ACHIEVEMENTS", status);
    html += "<div class=\"note\" style=\"margin-top:10px;text-align:center\">" + std::to_string(unlocked) +
            " of " + std::to_string(view.entries.size()) + " unlocked, " + wholeNumber(earned) + " of " +
            wholeNumber(points) + " points</div>";
    if (view.entries.empty()) html += "<div class=\"empty\">No achievements yet.</div>";
    // The ones the player has come first.
    auto entries = view.entries;
    // Stable, so the game's own order survives within both groups: A locked, B unlocked, C locked,
    // D unlocked becomes B, D, A, C. It works on a copy because the view is const.
    std::stable_partition(entries.begin(), entries.end(), [](const auto& e) { return e.unlocked; });
    for (const auto& e : entries) {
        html += std::string("<div class=\"row") + (e.unlocked ? "" : " locked") +
                "\"><span class=\"points\">" + wholeNumber(e.points) +
                " pts</span><span class=\"mark\"></span>" + escapeHtml(e.name) + "</div>";
    }
    return html + end();
}

// An empty list of boards and a board without scores each get their own message, so the page is
// never blank.
std::string leaderboardsPage(const std::vector<LeaderboardScores>& boards, const std::string& title,
                             const std::string& status, const GameNetworkPageStyle& style) {
    std::string html = head(title, style) + top(title, status);
    if (boards.empty()) html += "<div class=\"empty\">No leaderboards.</div>";
    for (const auto& board : boards) {
        html += "<div class=\"board\">" + escapeHtml(board.name) + "</div>";
        if (!board.note.empty()) html += "<div class=\"note\">" + escapeHtml(board.note) + "</div>";
        if (board.scores.empty()) {
            html += "<div class=\"empty\">No scores yet.</div>";
            continue;
        }
        html += "<table>";
        // The rank is the position in the list, starting again at 1 for each board; equal scores
        // still get different ranks.
        int rank = 0;
        for (const auto& s : board.scores) {
            // The network's own text is preferred, such as "880 pts"; without one the score is
            // shown as a whole number.
            html += "<tr><td class=\"rank\">" + std::to_string(++rank) + "</td><td>" + escapeHtml(s.player) +
                    "</td><td class=\"score\">" +
                    escapeHtml(s.displayText.empty() ? wholeNumber(s.score) : s.displayText) + "</td></tr>";
        }
        html += "</table>";
    }
    return html + end();
}

// Closes the page itself instead of calling end(), which would add a second CLOSE link right below
// the one in the title bar.
std::string loadingPage(const std::string& title, const GameNetworkPageStyle& style) {
    return head(title, style) + top(title, "Loading the scores...") + "</body></html>";
}

}  // namespace engine::services
