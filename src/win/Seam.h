// The platform edge that tests may take over: each seam is an interface whose default
// implementation calls the real API. Production code asks Seam<T>::Get(); a test installs
// its own implementation for a scope with ScopedSeam.
#pragma once

namespace win {

template <class Interface>
class Seam {
public:
    static Interface& Get() { return Override() ? *Override() : Interface::Real(); }
    static Interface*& Override()
    {
        static Interface* current = nullptr;
        return current;
    }
};

template <class Interface>
class ScopedSeam {
public:
    explicit ScopedSeam(Interface& replacement) : m_previous(Seam<Interface>::Override())
    {
        Seam<Interface>::Override() = &replacement;
    }
    ~ScopedSeam() { Seam<Interface>::Override() = m_previous; }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Interface* m_previous;
};

} // namespace win
