/*
 * Test scene that records each lifecycle callback and its own destruction as "label:event" lines
 * in a caller-owned journal, then forwards to the Scene version so the scene still behaves
 * normally. create sets label and journal, runs init, and returns the scene autoreleased.
 */
#pragma once

#include "engine/2d/Scene.h"

#include <string>
#include <vector>

namespace engine::testing {

using Journal = std::vector<std::string>;

// A scene that writes its lifecycle calls into a journal.
class JournalScene : public Scene {
public:
    static JournalScene* create(const std::string& label, Journal* journal)
    {
        auto* scene = new JournalScene;
        scene->_label = label;
        scene->_journal = journal;
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~JournalScene() override { note("destroyed"); }

    // Each override writes its line before calling the Scene version, so this scene's event
    // appears ahead of anything that call triggers.
    void onEnter() override
    {
        note("enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        note("enterDone");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        note("exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override
    {
        note("exit");
        Scene::onExit();
    }
    void cleanup() override
    {
        note("cleanup");
        Scene::cleanup();
    }

private:
    void note(const char* what)
    {
        // A null journal turns recording off.
        if (_journal)
            _journal->push_back(_label + ":" + what);
    }

    std::string _label;
    Journal* _journal = nullptr;
};

} // namespace engine::testing
