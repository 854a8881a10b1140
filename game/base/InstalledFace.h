#pragma once

// A face a higher folder of the ladder installs for a lower one to call,
// with a stand-in of the face's own defaults that answers until one is
// installed (and again once it is taken back with null).
template <class Face>
class InstalledFace {
public:
    constexpr InstalledFace() = default;
    InstalledFace(const InstalledFace&) = delete;
    InstalledFace& operator=(const InstalledFace&) = delete;

    Face& Get() const { return *_face; }
    void Install(Face* face) { _face = face ? face : &_standIn; }

private:
    Face _standIn;
    Face* _face = &_standIn;
};

// The one installation of the face in the program; constant-initialized, so
// that it is ready before any start-up code installs into it.
template <class Face>
InstalledFace<Face>& Installation()
{
    static constinit InstalledFace<Face> s_installation;
    return s_installation;
}
