#pragma once
// The default parts (the sub-objects a constructor puts into references) of an object made
// for loading. The loader sets only the references its file lists, and one the file leaves
// out keeps what construction gives; so the object builds a part once the whole file has
// loaded, and only for a reference the loader did not set. It ends with the objects
// construction gives, while a file that brings its own parts makes none only to replace it.

#include <cstdint>
#include <functional>
#include <initializer_list>

#include <ioapi.h>

class DefaultPartsAfterLoad : public PostLoadCallback {
public:
    // build(ref) puts the default part into reference ref (0 to 31).
    explicit DefaultPartsAfterLoad(std::function<void(int ref)> build);

    // Made for loading: these references wait for the file.
    void Await(std::initializer_list<int> refs);
    // Reference ref was set, to an object or to none: its part is no longer owed.
    void Settle(int ref);
    // From the owner's Load: what is still owed is built after the whole file.
    void Register(ILoad* iload);

    // Before any other step reads the loaded objects.
    int Priority() override { return 0; }
    void proc(ILoad* iload) override;

private:
    std::function<void(int ref)> build;
    std::uint32_t owed = 0;  // a bit per reference index
};
