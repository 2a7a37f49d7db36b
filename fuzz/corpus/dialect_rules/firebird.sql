from\s+rdb\$database

1
select cast(x as varchar(10)) || y, substring(a from 1 for 2), current_timestamp from rdb$database where a containing 'b' rows 10