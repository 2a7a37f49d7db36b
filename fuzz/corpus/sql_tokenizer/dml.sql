 values (1)
insert into t (a, b) values (1, "x")
update t set a = 1 where b = 2; delete from t