// Memory that runs out on purpose, for the tests of what a routine does when
// an allocation fails. While a FailingAllocation lives, the allocation through
// operator new that follows the first `succeeding` ones throws
// std::bad_alloc (the nothrow form gives null); the allocations before and
// after it are served as usual, so the routine's own recovery and warnings
// can allocate again.
//
// A program that uses it gets this file's operator new and delete in place of
// the standard ones.
#pragma once

namespace testsupport {

class FailingAllocation {
public:
    explicit FailingAllocation(long succeeding);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the failing allocation has happened: false when the code under
    // test made `succeeding` allocations or fewer.
    bool failed() const;
};

}  // namespace testsupport
