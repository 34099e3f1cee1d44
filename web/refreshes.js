// The display's refreshes as the page sees them (src/wait_web.cpp): the times
// of the last ones noted, and the game's wait for the next one. A refresh
// noted is one callback of the page's own, which also ends the wait for it:
// each callback costs the page's thread a task and a drawing of the page, so
// a refresh that a wait ends on costs no second one.
(function () {
  var times = [];  // the last `kept` refreshes noted, oldest first
  var kept = 1;
  var left = 0;  // refreshes still to note
  var observing = false;
  var waiter = null;  // the wait for the next refresh, ended with its time

  function observe() {
    observing = true;
    requestAnimationFrame(function (time) {
      observing = false;
      times.push(time);
      if (times.length > kept) {
        times.shift();
      }
      left = Math.max(0, left - 1);
      var resolve = waiter;
      waiter = null;
      if (left > 0) {
        observe();
      }
      if (resolve) {
        resolve(time);
      }
    });
  }

  function noteAtLeast(count, most) {
    kept = Math.max(kept, most);
    left = Math.max(left, count);
    if (!observing) {
      observe();
    }
  }

  // Has the page note the next `count` refreshes at least, keeping the last
  // `most`.
  Module['rcgWatchRefreshes'] = noteAtLeast;

  // The times of the refreshes noted after `after` (ms on the page's clock),
  // oldest first.
  Module['rcgRefreshesAfter'] = function (after) {
    var first = times.length;
    while (first > 0 && times[first - 1] > after) {
      first--;
    }
    return times.slice(first);
  };

  // Resolves to the time of the display's next refresh, or to -1 once
  // `waitMs` have passed first.
  Module['rcgNextRefresh'] = function (waitMs, most) {
    return new Promise(function (resolve) {
      var timer = setTimeout(function () {
        if (waiter === endWait) {
          waiter = null;
        }
        resolve(-1);
      }, waitMs);
      function endWait(time) {
        clearTimeout(timer);
        resolve(time);
      }
      waiter = endWait;
      noteAtLeast(1, most);
    });
  };
})();
