/*
 * Checks Car against asset files that the tests write themselves. An AssetRoot stands before the
 * first Car in each test, because the constructor already reads the picture directory, the crash
 * picture and the sounds. A picture is chosen and decoded only when load or load_random places the
 * car, so tests can swap pictures between construction and placement. The remaining tests set
 * position, size and velocity by hand to try movement, confinement, overlap and drawing with exact
 * pixel numbers.
 */
#include "asset_root.hpp"
#include "car.hpp"
#include "constants.hpp"
#include "fakes.hpp"
#include "fatal_error.hpp"
#include "random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Matches by ending, so a caller may give a full path or only a file name. The length test comes
// first because p.size() - name.size() is unsigned and would wrap for a path shorter than the
// name. The comparison is case-sensitive.
bool names_in(const std::vector<std::string>& paths, const std::string& name) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
        return p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0;
    });
}

// A car placed by hand, with a picture of the given size.
Car car_at(int x, int y, int width, int height) {
    // The default constructor loads assets, so an AssetRoot must exist before this is called.
    // Velocity is left as constructed; a test that moves the car sets the components it checks.
    Car car;
    car.x = x;
    car.y = y;
    car.width = width;
    car.height = height;
    return car;
}

}  // namespace

TEST(CarPictureList, KeepsExactlyTheNamesEndingInPngJoinedToTheDirectory) {
    AssetRoot root;
    root.write_png("assets/car/car_02.PNG", 10, 10);
    root.write_file("assets/car/notes.txt", "not a car");
    root.write_file("assets/car/png", "no dot");
    root.make_directory("assets/car/folder.png");

    Car car;
    const std::string dir = root.path("assets/car");
    // The two are car_01.png, which the AssetRoot brings along, and folder.png. The others fall
    // out on letter case (car_02.PNG), on the ending (notes.txt) and on the missing dot (png).
    EXPECT_EQ(car.image_path_list.size(), 2u);
    EXPECT_TRUE(names_in(car.image_path_list, dir + "/car_01.png"));
    EXPECT_TRUE(names_in(car.image_path_list, dir + "/folder.png"));  // a directory counts
    EXPECT_FALSE(names_in(car.image_path_list, "car_02.PNG"));
}

TEST(CarPictureList, FollowsTheListingOrderUnsorted) {
    AssetRoot root;
    // Created out of alphabetical order, so that a sorted result is likely to differ from the
    // listing.
    for (const char* name : {"b.png", "c.png", "a.png", "z.png", "m.png"}) {
        root.write_png(std::string("assets/car/") + name, 10, 10);
    }
    std::vector<std::string> listing;
    // The order of directory_iterator is unspecified, so the expected list can't be written down.
    // It is taken by walking the same unchanged directory and joining the names the same way.
    for (const auto& entry : std::filesystem::directory_iterator(root.path("assets/car"))) {
        listing.push_back(root.path("assets/car") + "/" + entry.path().filename().string());
    }
    EXPECT_EQ(list_car_pictures(root.path("assets/car")), listing);
}

TEST(CarPlacement, LoadPutsThePlayerCarAtTheBottomFromTheMiddleAtRest) {
    AssetRoot root;
    for (int width : {45, 300}) {  // wider than half the screen starts partly beyond the edge
        root.only_car(width, 90);
        // Arbitrary starting values, none of them equal to what load must set, so a field that
        // load forgot would show up.
        Car car(7, 8, 3, 4);
        car.load();
        // The left edge goes to the middle, 240, whatever the width. The 300 pixel car therefore
        // reaches 240 + 300 = 540 on a screen 480 wide.
        EXPECT_EQ(car.x, 240) << width;
        EXPECT_EQ(car.y, SCREEN_HEIGHT - 90) << width;
        EXPECT_EQ(car.dx, 0);
        EXPECT_EQ(car.dy, 0);
        EXPECT_EQ(car.width, width);
        EXPECT_EQ(car.height, 90);
    }
}

TEST(CarPlacement, LoadRandomCoversItsWholeRangeJustAboveTheTop) {
    AssetRoot root;
    root.only_car(80, 150);
    // A fixed seed gives the same draws on each run, so the coverage checks below can't fail by
    // chance now and then.
    reseed_random_for_testing(1);
    Car car;
    std::set<int> xs;
    std::set<int> speeds;
    // With 400 possible positions, 6000 even draws miss a given one with a chance of about e^-15,
    // so both ends of the range can be expected to turn up.
    for (int i = 0; i < 6000; ++i) {
        car.load_random();
        ASSERT_GE(car.x, 0);
        // The largest x is 480 - 80 - 1 = 399: the screen width less the car width, with the upper
        // bound excluded.
        ASSERT_LE(car.x, 399);
        ASSERT_EQ(car.y, -150);
        ASSERT_EQ(car.dx, 0);
        speeds.insert(car.dy);
        xs.insert(car.x);
    }
    // Comparing whole sets proves both that no speed lies outside 4 to 9 and that none within it
    // is missing.
    EXPECT_EQ(speeds, (std::set<int>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(*xs.begin(), 0);
    EXPECT_EQ(*xs.rbegin(), 399);
}

TEST(CarPlacement, EachPlacementReadsThePictureAfresh) {
    AssetRoot root;
    root.only_car(40, 80);
    Car car;
    car.load_random();
    // Replaces the picture while the Car lives on. The second placement must take its size from
    // the new file, so neither picture nor size may be kept from the first.
    root.only_car(60, 120);
    car.load_random();
    EXPECT_EQ(car.width, 60);
    EXPECT_EQ(car.height, 120);
}

TEST(CarMovement, OutOfScreenUndoesEachAxisOnItsOwn) {
    AssetRoot root;
    // Start position and velocity, then the position wanted after one move and one confinement. An
    // axis that ends outside has its own velocity taken back; the other keeps its step.
    struct Case {
        const char* name;
        int x, y, dx, dy;
        int want_x, want_y;
    };
    // A 60 by 100 car, moved once and then confined.
    const Case cases[] = {
        {"right edge crossed", 420, 300, 5, 0, 420, 300},
        {"reaches the right edge exactly", 415, 300, 5, 0, 420, 300},
        {"left edge, moving left", 0, 300, -5, 0, 0, 300},
        {"left edge crossed by one", 4, 300, -5, 0, 4, 300},
        {"top and left crossed together", 0, 0, -5, -5, 0, 0},
        {"bottom crossed, x inside", 100, 700, 5, 5, 105, 700},
        {"bottom reached exactly", 100, 695, 0, 5, 100, 700},
        {"standing still off the edge stays", -10, 300, 0, 0, -10, 300},
    };
    for (const Case& c : cases) {
        Car car = car_at(c.x, c.y, 60, 100);
        car.dx = c.dx;
        car.dy = c.dy;
        car.move();
        // The plain move is checked first, so that a wrong final position can be put down to
        // out_of_screen.
        EXPECT_EQ(car.x, c.x + c.dx) << c.name;
        EXPECT_EQ(car.y, c.y + c.dy) << c.name;
        // From 420, a step of 5 gives 425 + 60 = 485, past 480, so x returns to 420. From 415 the
        // car ends at exactly 480, which is allowed. At -10 with no velocity there is nothing to
        // take back, so the car stays outside.
        car.out_of_screen();
        EXPECT_EQ(car.x, c.want_x) << c.name;
        EXPECT_EQ(car.y, c.want_y) << c.name;
    }
}

TEST(CarMovement, APlayerCarWiderThanHalfTheScreenCannotGoFurtherRight) {
    AssetRoot root;
    // The right edge starts at 540. A step right gives 545 and a step left 535; both are past 480,
    // so both are undone and the car is stuck at 240 on this axis.
    Car car = car_at(240, 600, 300, 100);
    car.dx = 5;
    car.move();
    car.out_of_screen();
    EXPECT_EQ(car.x, 240);
    car.dx = -5;
    car.move();
    car.out_of_screen();
    EXPECT_EQ(car.x, 240) << "still beyond the right edge after moving left";
}

TEST(CarCrash, OverlapNeedsPositiveAreaAndIsSymmetric) {
    // Position of the second car. The first covers x 100 to 150 and y 100 to 200, and both are 50
    // by 100, so another_x = 150 gives an overlap of width 0 and 149 one of width 1.
    struct Case {
        int other_x, other_y;
        bool crash;
    };
    const Case cases[] = {
        {150, 100, false},  // shares the right edge
        {149, 100, true},   // one pixel of overlap
        {50, 100, false},   // shares the left edge
        {51, 100, true},
        {100, 200, false},  // below, sharing the bottom edge
        {100, 199, true},
        {100, 0, false},    // above, sharing the top edge
        {150, 200, false},  // shares a corner only
        {149, 199, true},
        {100, 100, true},   // the same place
    };
    // No picture is used here, but car_at constructs Cars, and these need the assets.
    AssetRoot root;
    for (const Case& c : cases) {
        const Car a = car_at(100, 100, 50, 100);
        const Car b = car_at(c.other_x, c.other_y, 50, 100);
        EXPECT_EQ(a.check_crash(b), c.crash) << c.other_x << "," << c.other_y;
        EXPECT_EQ(b.check_crash(a), c.crash) << "swapped " << c.other_x << "," << c.other_y;
    }
}

TEST(CarDrawing, CrashPictureIsCentredWithTruncatedHalvesAndPresentedAtOnce) {
    AssetRoot root;  // its crash picture is 60 by 61
    root.only_car(45, 90, {0, 0, 255, 255});
    Screen screen;
    screen.fill(GRAY);
    Car car;
    car.load();
    car.x = 100;
    car.y = 300;
    car.draw(screen);
    EXPECT_TRUE(same_color(screen.pixel(100, 300), {0, 0, 255, 255}));
    EXPECT_TRUE(same_color(screen.pixel(99, 300), GRAY));

    // Counted after draw, so that the difference belongs to draw_crash alone.
    const auto presents = screen.present_count();
    car.draw_crash(screen);
    EXPECT_EQ(screen.present_count(), presents + 1);
    const SDL_Color crash{250, 200, 0, 255};
    // (100 + 22 - 30, 300 + 45 - 30) = (92, 315), 60 by 61
    EXPECT_TRUE(same_color(screen.pixel(92, 315), crash));
    // The last pixel inside: 92 + 60 - 1 = 151 and 315 + 61 - 1 = 375. The four checks after it
    // step one pixel over the left, top, right and bottom edges, at places the car's own picture
    // doesn't cover.
    EXPECT_TRUE(same_color(screen.pixel(151, 375), crash));
    EXPECT_TRUE(same_color(screen.pixel(91, 315), GRAY));
    EXPECT_TRUE(same_color(screen.pixel(92, 314), GRAY));
    EXPECT_TRUE(same_color(screen.pixel(152, 375), GRAY));
    EXPECT_TRUE(same_color(screen.pixel(151, 376), GRAY));
}

TEST(CarFailures, EndTheProgramWithAReportNamingTheFile) {
    // One way to spoil the assets, applied before the Car is built. at_construction tells whether
    // the constructor must throw or only the later load_random.
    struct Case {
        const char* name;
        std::function<void(const AssetRoot&)> damage;
        bool at_construction;
        std::string must_name;  // relative to the asset root
    };
    const Case cases[] = {
        {"car directory missing", [](const AssetRoot& r) { r.remove("assets/car"); }, true,
         "assets/car"},
        {"car directory is a file",
         [](const AssetRoot& r) {
             r.remove("assets/car");
             r.write_file("assets/car", "x");
         },
         true, "assets/car"},
        {"crash picture missing", [](const AssetRoot& r) { r.remove("assets/crash.png"); }, true,
         "assets/crash.png"},
        {"crash sound undecodable",
         [](const AssetRoot& r) { r.write_file("assets/crash.wav", "RIFF????WAVE"); }, true,
         "assets/crash.wav"},
        {"collision sound missing", [](const AssetRoot& r) { r.remove("assets/collision.wav"); },
         true, "assets/collision.wav"},
        {"engine sound missing", [](const AssetRoot& r) { r.remove("assets/engine.wav"); }, true,
         "assets/engine.wav"},
        {"no .png entry",
         [](const AssetRoot& r) {
             // Leaves only an upper-case .PNG, which the listing skips. The empty list is no error
             // until a picture has to be chosen.
             r.remove("assets/car/car_01.png");
             r.write_png("assets/car/car.PNG", 40, 80);
         },
         false, "assets/car"},
        {"car picture undecodable",
         [](const AssetRoot& r) { r.write_file("assets/car/car_01.png", "\x89PNG garbage"); }, false,
         "assets/car/car_01.png"},
        {"a directory named like a picture",
         [](const AssetRoot& r) {
             r.remove("assets/car/car_01.png");
             r.make_directory("assets/car/x.png");
         },
         false, "assets/car/x.png"},
        {"traffic car as wide as the screen", [](const AssetRoot& r) { r.only_car(480, 100); },
         false, "assets/car/car_01.png"},
    };
    for (const Case& c : cases) {
        AssetRoot root;
        c.damage(root);
        std::string message;
        try {
            Car car;
            // Reached only if the constructor returned, so it catches a case that should have
            // failed earlier.
            EXPECT_FALSE(c.at_construction) << c.name << ": the constructor must fail";
            car.load_random();
            ADD_FAILURE() << c.name << ": load_random must fail";
        } catch (const FatalError& error) {
            message = error.what();
        }
        // If nothing was thrown the message is still empty and this fails as well. The full path
        // is looked for, not just the file name.
        EXPECT_NE(message.find(root.path(c.must_name)), std::string::npos)
            << c.name << ": " << message;
    }
}

// The last width that fits: 480 - 479 leaves one possible position, 0. At 480 none is left, which
// is why that width is in the failure table above.
TEST(CarFailures, A479PixelTrafficCarIsStillPlacedAtZero) {
    AssetRoot root;
    root.only_car(479, 100);
    Car car;
    car.load_random();
    EXPECT_EQ(car.x, 0);
}
