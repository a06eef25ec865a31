#include "game/run/Main.h"

#include "flixel/FlxG.h"
#include "flixel/math/FlxRandom.h"
#include "game/run/GameOptions.h"
#include "game/run/InitState.h"
#include "game/run/Records.h"
#include "game/run/Referee.h"
#include "game/run/StartupCheck.h"
#include "platform/Browser.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Renderer.h"

Main::Main(const flixel::FlxGameOptions& options, const GameOptions& game)
    : options_(options), game_(std::make_unique<InitState>(game)) {
    options_.app = InitState::appInfo();
}

Main::~Main() = default;

int Main::run() {
    int code = 0;
    if (!prepare(&code)) {
        return code;
    }
    // In a page run() returns at once and the game goes on: its trace stays open.
    if (platform::inBrowser()) {
        return game_->run();
    }
    return finish(game_->run());
}

bool Main::prepare(int* exitCode) {
    std::string error;
    // The whole script is read before anything opens, so a typo on line 300 fails at once.
    if (!options_.inputScript.empty()) {
        script_ = flixel::InputScript::load(options_.inputScript, &error);
        if (!script_) {
            platform::logError(error);
            *exitCode = 2;
            return false;
        }
    }
    // The best times: the named file, or in a window the player's own; a headless run keeps
    // none unless asked, so a script gives the same run on any machine. Read before the first
    // state, which may be a level with a ghost.
    std::string records = GameOptions::current.recordsFile;
    if (records.empty() && !options_.headless && !platform::inBrowser()) {
        records = Records::defaultPath(options_.app.name);
    }
    Records::open(records);
    if (!game_->init(options_, &error)) {
        if (!options_.headless && error.find("--headless") == std::string::npos) {
            error += " (run with --headless, or from a session with a display)";
        }
        platform::logError(error);
        *exitCode = 1;
        return false;
    }
    flixel::FlxG::random.setSeed(options_.seed);
    // Nothing is written before every shipped file has passed the start-up check.
    if (!options_.recordFile.empty() || !options_.traceFile.empty() ||
        !GameOptions::current.refereeFile.empty()) {
        StartupCheck::settle();
    }

    if (!options_.recordFile.empty() && !recorder_.open(options_.recordFile, &error)) {
        platform::logError(error);
        *exitCode = 1;
        return false;
    }
    if (!options_.traceFile.empty() && !trace_.open(options_.traceFile, &error)) {
        platform::logError(error);
        *exitCode = 1;
        return false;
    }

    if (script_) {
        game_->eventSource = [this](long long frame, std::vector<flixel::FlxInputEvent>& events) {
            script_->eventsFor(frame, events);
        };
    }
    if (recorder_.isOpen()) {
        game_->onEventApplied = [this](long long frame, const flixel::FlxInputEvent& event) {
            recorder_.record(frame, event);
        };
    }
    if (trace_.isOpen() || recorder_.isOpen()) {
        game_->afterUpdate = [this](long long frame) {
            trace_.writeFrame(frame);
            // An output that cannot be written ends the run at once, not hours later; finish()
            // names it.
            if (trace_.failed() || recorder_.failed()) {
                game_->requestQuit(1);
            }
        };
    }
    refereeFile_ = GameOptions::current.refereeFile;
    if (!refereeFile_.empty()) {
        referee_ = std::make_unique<Referee>(*game_, options_.seed);
        if (!referee_->recordTo(refereeFile_ + ".part", &error)) {
            platform::logError(error);
            *exitCode = 1;
            return false;
        }
        referee_->onFault = [this](const Referee::Fault&) { game_->requestQuit(3); };
    }
    screenshotTaken_.assign(options_.screenshots.size(), false);
    // The first frame is made (and in a window shown) while the check finishes; it is neither
    // saved nor followed by another before the check has passed.
    game_->afterDraw = [this](long long frame) {
        StartupCheck::settle();
        StartupCheck::pictureShown();
        takeScreenshots(frame);
    };
    return true;
}

void Main::takeScreenshots(long long frame) {
    platform::Renderer* renderer = game_->renderer();
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
        const auto& [when, file] = options_.screenshots[i];
        // A window that fell behind catches up several updates per picture; the first picture
        // drawn after update N is then the one that shows it.
        if (when > frame || screenshotTaken_[i] || renderer == nullptr) {
            continue;
        }
        screenshotTaken_[i] = true;
        std::string error;
        if (!renderer->readPixels().savePng(file, &error)) {
            platform::logError(file + ": cannot save the screenshot (" + error + ")");
            game_->requestQuit(1);
        }
    }
}

int Main::finish(int exitCode) {
    std::string error;
    if (referee_ && referee_->fault()) {
        platform::logError("referee: " + referee_->fault()->line());
        if (!referee_->writeReplay(refereeFile_, &error)) {
            platform::logError(error);
        }
        exitCode = 3;
    } else if (referee_) {
        referee_->discard();
    }
    if (!trace_.close(&error) || !recorder_.close(&error)) {
        platform::logError(error);
        if (exitCode == 0) {
            exitCode = 1;
        }
    }
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
        if (!screenshotTaken_[i]) {
            platform::logWarning(options_.screenshots[i].second +
                                 ": not saved, the run ended before update " +
                                 std::to_string(options_.screenshots[i].first));
        }
    }
    return exitCode;
}
