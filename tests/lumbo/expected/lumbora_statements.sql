select name from sys.tables WITH(NOLOCK) ORDER BY name
-- end of statement
select cast(? as datetime) DATAINI , cast(? as datetime) DATAFIM ,  cast(? as varchar(250)) SELECTED_STORES,  cast(? as varchar(250)) DATA,  cast(? as varchar(250)) DATAINI,  cast(? as varchar(250)) DATAFIM,  cast(? as varchar(250)) ROUNDCURR,  cast(? as varchar(250)) ROUNDTOT,  cast(? as varchar(250)) ROUNDQNT 
-- end of statement
select top 1 'iva.factor' as src, case when cast(sql_variant_property(i.factor, 'BaseType') as varchar(20)) = 'real' then cast(v as varchar(40)) else cast(i.factor as varchar(40)) end as val, 'PARAM_VALUE' as fld,       '10 digits with 2 decimals' as holds  from (select factor, case when cast(sql_variant_property(factor, 'BaseType') as varchar(20)) = 'real' then cast(case when cast(cast(factor as decimal(30,0)) as real) = factor then cast(factor as decimal(30,0)) when cast(cast(factor as decimal(30,1)) as real) = factor then cast(factor as decimal(30,1)) when cast(cast(factor as decimal(30,2)) as real) = factor then cast(factor as decimal(30,2)) when cast(cast(factor as decimal(30,3)) as real) = factor then cast(factor as decimal(30,3)) when cast(cast(factor as decimal(30,4)) as real) = factor then cast(factor as decimal(30,4)) when cast(cast(factor as decimal(30,5)) as real) = factor then cast(factor as decimal(30,5)) when cast(cast(factor as decimal(30,6)) as real) = factor then cast(factor as decimal(30,6)) when cast(cast(factor as decimal(30,7)) as real) = factor then cast(factor as decimal(30,7)) else cast(factor as decimal(30,8)) end as decimal(38,7)) else cast(factor as decimal(38,7)) end as v from iva) i where cast(i.v as decimal(38,2)) <> i.v or abs(i.v) >= 100000000
-- end of statement
create table imp_params (param_type varchar(4), code varchar(10), description varchar(20), param_value varchar(13), new_code varchar(10))
-- end of statement
insert into imp_params (param_type, code, description, param_value, new_code)
      select 'TIVA',
             cast(i.codigo as varchar(10)),
             cast(i.descricao as varchar(20)),
             cast(case when cast(sql_variant_property(i.factor, 'BaseType') as varchar(20)) = 'real'
                       then case when cast(cast(i.factor as decimal(30,0)) as real) = i.factor then cast(i.factor as decimal(30,0))
                                 when cast(cast(i.factor as decimal(30,1)) as real) = i.factor then cast(i.factor as decimal(30,1))
                                 else cast(i.factor as decimal(10,2))
                            end
                       else cast(i.factor as decimal(10,2))
                  end as varchar(13)),
             cast(rank() over (order by i.codigo asc) as varchar(10))
        from iva i
       group by i.codigo, i.descricao, i.factor
-- end of statement
insert into imp_params (param_type, code, description, param_value, new_code)
      select 'SIZE', '1', 'Pequeno', '0', '1' 
      union all
      select 'SIZE', '2', 'Normal', '0', '2' 
      union all
      select 'SIZE', '3', 'Grande', '0', '3' 
-- end of statement
insert into imp_params (param_type, code, description, param_value, new_code)
      select 'ZIMP', '1', 'D. Externos', '0', '1' 
      union all
      select 'ZIMP', '2', 'D. Internos', '0', '2' 
      union all
      select 'ZIMP', '3', 'Cozinha', '0', '3' 
      union all
      select 'ZIMP', '4', 'Gelataria', '0', '4' 
      union all
      select 'ZIMP', '5', 'Não Imprime', '0', '5' 
-- end of statement
insert into imp_params (param_type, code, description, param_value, new_code)
      select 'UNID', 'Kg', 'Quilograma', '0', 'Kg' 
      union all
      select 'UNID', 'Mt', 'Metro', '0', 'Mt' 
      union all
      select 'UNID', 'Un', 'Unidade', '0', 'Un' 
      union all
      select 'UNID', 'Lt', 'Litro', '0', 'Lt' 
-- end of statement
insert into imp_params (param_type, code, description, param_value, new_code)
      select 'TPRC', '1', 'Preço Venda', '0', '1' 
      union all
      select 'TPRC', '2', 'PVP2', '0', '2' 
      union all
      select 'TPRC', '3', 'PVP3', '0', '3' 
      union all
      select 'TPRC', '4', 'PVP4', '0', '4' 
      union all
      select 'TPRC', '5', 'PVP5', '0', '5' 
-- end of statement
insert into imp_params (param_type, code, description, param_value, new_code)
      select 'QCLI', '1', 'Normal', '0', '1' 
      union all
      select 'QCLI', '2', 'Fraco', '0', '2' 
      union all
      select 'QCLI', '3', 'Bom', '0', '3' 
      union all
      select 'QCLI', '4', 'Muito Bom', '0', '4' 
      union all
      select 'QCLI', '5', 'Empresa', '0', '5' 
      union all
      select 'QCLI', '6', 'Fim de Semana', '0', '6' 
-- end of statement
insert into imp_params (param_type, code, description, param_value, new_code)
      select 'ZONA', '1', 'Zona 1', '0', '1' 
-- end of statement
select cast(param_type as varchar(4)) as param_type,
               cast(new_code as varchar(10)) as new_code,
               cast(description as varchar(20)) as description,
               cast(param_value as decimal(10,2)) as param_value,
               cast('' as varchar(4)) as text
          from imp_params
-- end of statement
select cast(? as datetime) DATAINI , cast(? as datetime) DATAFIM ,  cast(? as varchar(250)) SELECTED_STORES,  cast(? as varchar(250)) DATA,  cast(? as varchar(250)) DATAINI,  cast(? as varchar(250)) DATAFIM,  cast(? as varchar(250)) ROUNDCURR,  cast(? as varchar(250)) ROUNDTOT,  cast(? as varchar(250)) ROUNDQNT 
-- end of statement
select isnull(max(c.r), 0) as n from (select rank() over (order by f.codigo asc) as r from familias f group by f.codigo, f.descricao) c
-- end of statement
select isnull(max(c.r), 0) as n from (select rank() over (partition by f.familia order by f.codigo asc) as r from subfamilias f where f.familia in (select codigo from familias) group by f.codigo, f.descricao, f.familia) c
-- end of statement
create table IMP_FAMILY (CODE varchar(50), DESCRIPTION varchar(40), NEW_CODE varchar(4))
-- end of statement
create table IMP_SUBFAMILY (CODE varchar(50), DESCRIPTION varchar(40), PARENT_FAMILY varchar(50), NEW_CODE varchar(4))
-- end of statement
create table IMP_FAMILIES (family varchar(50), subfamily varchar(50), DESCRIPTION varchar(40), new_code varchar(4))
-- end of statement
insert into IMP_FAMILY (CODE, DESCRIPTION, NEW_CODE)
      select cast(f.codigo as varchar(50)),
             cast(f.descricao as varchar(40)),
             cast(rank() over (order by f.codigo asc) as varchar(4))
        from familias f
       group by f.codigo, f.descricao
-- end of statement
insert into IMP_SUBFAMILY (CODE, DESCRIPTION, PARENT_FAMILY, NEW_CODE)
      select cast(f.codigo as varchar(50)),
             cast(f.descricao as varchar(40)),
             cast(f.familia as varchar(50)),
             cast(rank() over ( partition by f.familia order by f.codigo asc) as varchar(4))
        from subfamilias f
       group by f.codigo, f.descricao, f.familia
-- end of statement
insert into IMP_FAMILIES (family, subfamily, DESCRIPTION, new_code)
      select IMP_FAMILY.CODE,
             '0',
             IMP_FAMILY.DESCRIPTION,
             cast(IMP_FAMILY.NEW_CODE + '00' as varchar(4))
        from IMP_FAMILY
-- end of statement
insert into IMP_FAMILIES (family, subfamily, DESCRIPTION, new_code)
      select IMP_FAMILY.CODE,
             IMP_SUBFAMILY.CODE,
             IMP_SUBFAMILY.DESCRIPTION,
             cast(IMP_FAMILY.NEW_CODE +
                  case when cast(IMP_SUBFAMILY.NEW_CODE as integer) < 10
                       then '0' + IMP_SUBFAMILY.NEW_CODE
                       else IMP_SUBFAMILY.NEW_CODE
                  end as varchar(4))
        from IMP_SUBFAMILY
        join IMP_FAMILY on IMP_FAMILY.CODE = IMP_SUBFAMILY.PARENT_FAMILY
-- end of statement
select cast(new_code as varchar(4)) as new_code,
             cast(DESCRIPTION as varchar(40)) as name,
             cast(DESCRIPTION as varchar(13)) as shortname,
             cast(DESCRIPTION as varchar(34)) as button_name
        from IMP_FAMILIES
       order by cast(new_code as integer)
-- end of statement
select cast(? as datetime) DATAINI , cast(? as datetime) DATAFIM ,  cast(? as varchar(250)) SELECTED_STORES,  cast(? as varchar(250)) DATA,  cast(? as varchar(250)) DATAINI,  cast(? as varchar(250)) DATAFIM,  cast(? as varchar(250)) ROUNDCURR,  cast(? as varchar(250)) ROUNDTOT,  cast(? as varchar(250)) ROUNDQNT 
-- end of statement
select count(*) as n from imp_params where param_type = 'TIVA' and len(new_code) > 1
-- end of statement
select top 1 c.src, c.val, c.fld, c.holds from (  select 'produtos.codigo' as src, cast(codigo as varchar(40)) as val, 'CODE' as fld, '6 characters' as holds    from produtos where codigo <> '0' and len(cast(codigo as varchar(40))) > 6  union all  select 'produtos.precovenda', case when cast(sql_variant_property(precovenda, 'BaseType') as varchar(20)) = 'real' then cast(v as varchar(40)) else cast(precovenda as varchar(40)) end, 'PRICE1', '12 characters with 4 decimals'    from (select precovenda, case when cast(sql_variant_property(precovenda, 'BaseType') as varchar(20)) = 'real' then cast(case when cast(cast(precovenda as decimal(30,0)) as real) = precovenda then cast(precovenda as decimal(30,0)) when cast(cast(precovenda as decimal(30,1)) as real) = precovenda then cast(precovenda as decimal(30,1)) when cast(cast(precovenda as decimal(30,2)) as real) = precovenda then cast(precovenda as decimal(30,2)) when cast(cast(precovenda as decimal(30,3)) as real) = precovenda then cast(precovenda as decimal(30,3)) when cast(cast(precovenda as decimal(30,4)) as real) = precovenda then cast(precovenda as decimal(30,4)) when cast(cast(precovenda as decimal(30,5)) as real) = precovenda then cast(precovenda as decimal(30,5)) when cast(cast(precovenda as decimal(30,6)) as real) = precovenda then cast(precovenda as decimal(30,6)) when cast(cast(precovenda as decimal(30,7)) as real) = precovenda then cast(precovenda as decimal(30,7)) else cast(precovenda as decimal(30,8)) end as decimal(38,8)) else cast(precovenda as decimal(38,8)) end as v from produtos where codigo <> '0') p   where cast(v as decimal(38,4)) <> v or v <= -1000000 or v >= 10000000  union all  select 'produtos.pvp2', case when cast(sql_variant_property(pvp2, 'BaseType') as varchar(20)) = 'real' then cast(v as varchar(40)) else cast(pvp2 as varchar(40)) end, 'PRICE2', '12 characters with 4 decimals'    from (select pvp2, case when cast(sql_variant_property(pvp2, 'BaseType') as varchar(20)) = 'real' then cast(case when cast(cast(pvp2 as decimal(30,0)) as real) = pvp2 then cast(pvp2 as decimal(30,0)) when cast(cast(pvp2 as decimal(30,1)) as real) = pvp2 then cast(pvp2 as decimal(30,1)) when cast(cast(pvp2 as decimal(30,2)) as real) = pvp2 then cast(pvp2 as decimal(30,2)) when cast(cast(pvp2 as decimal(30,3)) as real) = pvp2 then cast(pvp2 as decimal(30,3)) when cast(cast(pvp2 as decimal(30,4)) as real) = pvp2 then cast(pvp2 as decimal(30,4)) when cast(cast(pvp2 as decimal(30,5)) as real) = pvp2 then cast(pvp2 as decimal(30,5)) when cast(cast(pvp2 as decimal(30,6)) as real) = pvp2 then cast(pvp2 as decimal(30,6)) when cast(cast(pvp2 as decimal(30,7)) as real) = pvp2 then cast(pvp2 as decimal(30,7)) else cast(pvp2 as decimal(30,8)) end as decimal(38,8)) else cast(pvp2 as decimal(38,8)) end as v from produtos where codigo <> '0') p   where cast(v as decimal(38,4)) <> v or v <= -1000000 or v >= 10000000  union all  select 'produtos.pvp3', case when cast(sql_variant_property(pvp3, 'BaseType') as varchar(20)) = 'real' then cast(v as varchar(40)) else cast(pvp3 as varchar(40)) end, 'PRICE3', '12 characters with 4 decimals'    from (select pvp3, case when cast(sql_variant_property(pvp3, 'BaseType') as varchar(20)) = 'real' then cast(case when cast(cast(pvp3 as decimal(30,0)) as real) = pvp3 then cast(pvp3 as decimal(30,0)) when cast(cast(pvp3 as decimal(30,1)) as real) = pvp3 then cast(pvp3 as decimal(30,1)) when cast(cast(pvp3 as decimal(30,2)) as real) = pvp3 then cast(pvp3 as decimal(30,2)) when cast(cast(pvp3 as decimal(30,3)) as real) = pvp3 then cast(pvp3 as decimal(30,3)) when cast(cast(pvp3 as decimal(30,4)) as real) = pvp3 then cast(pvp3 as decimal(30,4)) when cast(cast(pvp3 as decimal(30,5)) as real) = pvp3 then cast(pvp3 as decimal(30,5)) when cast(cast(pvp3 as decimal(30,6)) as real) = pvp3 then cast(pvp3 as decimal(30,6)) when cast(cast(pvp3 as decimal(30,7)) as real) = pvp3 then cast(pvp3 as decimal(30,7)) else cast(pvp3 as decimal(30,8)) end as decimal(38,8)) else cast(pvp3 as decimal(38,8)) end as v from produtos where codigo <> '0') p   where cast(v as decimal(38,4)) <> v or v <= -1000000 or v >= 10000000  union all  select 'produtos.pvp4', case when cast(sql_variant_property(pvp4, 'BaseType') as varchar(20)) = 'real' then cast(v as varchar(40)) else cast(pvp4 as varchar(40)) end, 'PRICE4', '12 characters with 4 decimals'    from (select pvp4, case when cast(sql_variant_property(pvp4, 'BaseType') as varchar(20)) = 'real' then cast(case when cast(cast(pvp4 as decimal(30,0)) as real) = pvp4 then cast(pvp4 as decimal(30,0)) when cast(cast(pvp4 as decimal(30,1)) as real) = pvp4 then cast(pvp4 as decimal(30,1)) when cast(cast(pvp4 as decimal(30,2)) as real) = pvp4 then cast(pvp4 as decimal(30,2)) when cast(cast(pvp4 as decimal(30,3)) as real) = pvp4 then cast(pvp4 as decimal(30,3)) when cast(cast(pvp4 as decimal(30,4)) as real) = pvp4 then cast(pvp4 as decimal(30,4)) when cast(cast(pvp4 as decimal(30,5)) as real) = pvp4 then cast(pvp4 as decimal(30,5)) when cast(cast(pvp4 as decimal(30,6)) as real) = pvp4 then cast(pvp4 as decimal(30,6)) when cast(cast(pvp4 as decimal(30,7)) as real) = pvp4 then cast(pvp4 as decimal(30,7)) else cast(pvp4 as decimal(30,8)) end as decimal(38,8)) else cast(pvp4 as decimal(38,8)) end as v from produtos where codigo <> '0') p   where cast(v as decimal(38,4)) <> v or v <= -1000000 or v >= 10000000  union all  select 'produtos.pvp5', case when cast(sql_variant_property(pvp5, 'BaseType') as varchar(20)) = 'real' then cast(v as varchar(40)) else cast(pvp5 as varchar(40)) end, 'PRICE5', '12 characters with 4 decimals'    from (select pvp5, case when cast(sql_variant_property(pvp5, 'BaseType') as varchar(20)) = 'real' then cast(case when cast(cast(pvp5 as decimal(30,0)) as real) = pvp5 then cast(pvp5 as decimal(30,0)) when cast(cast(pvp5 as decimal(30,1)) as real) = pvp5 then cast(pvp5 as decimal(30,1)) when cast(cast(pvp5 as decimal(30,2)) as real) = pvp5 then cast(pvp5 as decimal(30,2)) when cast(cast(pvp5 as decimal(30,3)) as real) = pvp5 then cast(pvp5 as decimal(30,3)) when cast(cast(pvp5 as decimal(30,4)) as real) = pvp5 then cast(pvp5 as decimal(30,4)) when cast(cast(pvp5 as decimal(30,5)) as real) = pvp5 then cast(pvp5 as decimal(30,5)) when cast(cast(pvp5 as decimal(30,6)) as real) = pvp5 then cast(pvp5 as decimal(30,6)) when cast(cast(pvp5 as decimal(30,7)) as real) = pvp5 then cast(pvp5 as decimal(30,7)) else cast(pvp5 as decimal(30,8)) end as decimal(38,8)) else cast(pvp5 as decimal(38,8)) end as v from produtos where codigo <> '0') p   where cast(v as decimal(38,4)) <> v or v <= -1000000 or v >= 10000000  union all  select 'produtos.tara', case when cast(sql_variant_property(tara, 'BaseType') as varchar(20)) = 'real' then cast(v as varchar(40)) else cast(tara as varchar(40)) end, 'NET_WEIGHT', '8 characters with 3 decimals'    from (select tara, case when cast(sql_variant_property(tara, 'BaseType') as varchar(20)) = 'real' then cast(case when cast(cast(tara as decimal(30,0)) as real) = tara then cast(tara as decimal(30,0)) when cast(cast(tara as decimal(30,1)) as real) = tara then cast(tara as decimal(30,1)) when cast(cast(tara as decimal(30,2)) as real) = tara then cast(tara as decimal(30,2)) when cast(cast(tara as decimal(30,3)) as real) = tara then cast(tara as decimal(30,3)) when cast(cast(tara as decimal(30,4)) as real) = tara then cast(tara as decimal(30,4)) when cast(cast(tara as decimal(30,5)) as real) = tara then cast(tara as decimal(30,5)) when cast(cast(tara as decimal(30,6)) as real) = tara then cast(tara as decimal(30,6)) when cast(cast(tara as decimal(30,7)) as real) = tara then cast(tara as decimal(30,7)) else cast(tara as decimal(30,8)) end as decimal(38,11)) else cast(tara as decimal(38,11)) end as v from produtos where codigo <> '0') p   where cast(v as decimal(38,3)) <> v or v <= -1000 or v >= 10000  ) c
-- end of statement
select cast (p.codigo as varchar(6)) as code,
             cast(case when p.codigopp is null or cast(p.codigopp as varchar(5)) = ''
                       then cast(p.codigo as varchar(5))
                       else cast(p.codigopp as varchar(5))
                  end as varchar(5)) as order_code,
             cast('0' as varchar(6)) as halfdose_code,
             cast(ifa.new_code as varchar(4)) as family_code,
             cast(p.descricao as varchar(40)) as name,
             cast(case when p.descricaocurta is null or p.descricaocurta = ''
                       then p.descricao
                       else p.descricaocurta
                  end as varchar(13)) as short_name,
             cast(p.descricao as varchar(32)) as button_name,
             0 as btn_order,
             2 as product_size,
             0 as accounting_type,
             cast('Un' as varchar(2)) as unit,
             cast('1.000' as varchar(7)) as radio_conversion,
             cast('' as varchar(1)) as discount_group,
             cast('' as varchar(1)) as comission_group,
             1 as print_sort_order,
             1 as print_sort_doc,
             cast('2' as varchar(2)) as printing_zone,
             cast(iva.new_code as varchar(1)) as table_tax,
             cast(iva.new_code as varchar(1)) as direct_tax,
             cast(case when cast(sql_variant_property(p.precovenda, 'BaseType') as varchar(20)) = 'real'
                       then case when cast(cast(p.precovenda as decimal(30,0)) as real) = p.precovenda then cast(p.precovenda as decimal(30,0))
                                 when cast(cast(p.precovenda as decimal(30,1)) as real) = p.precovenda then cast(p.precovenda as decimal(30,1))
                                 when cast(cast(p.precovenda as decimal(30,2)) as real) = p.precovenda then cast(p.precovenda as decimal(30,2))
                                 when cast(cast(p.precovenda as decimal(30,3)) as real) = p.precovenda then cast(p.precovenda as decimal(30,3))
                                 else cast(p.precovenda as decimal(11,4))
                            end
                       else cast(p.precovenda as decimal(11,4))
                  end as varchar(12)) as price1,
             cast(case when cast(sql_variant_property(p.pvp2, 'BaseType') as varchar(20)) = 'real'
                       then case when cast(cast(p.pvp2 as decimal(30,0)) as real) = p.pvp2 then cast(p.pvp2 as decimal(30,0))
                                 when cast(cast(p.pvp2 as decimal(30,1)) as real) = p.pvp2 then cast(p.pvp2 as decimal(30,1))
                                 when cast(cast(p.pvp2 as decimal(30,2)) as real) = p.pvp2 then cast(p.pvp2 as decimal(30,2))
                                 when cast(cast(p.pvp2 as decimal(30,3)) as real) = p.pvp2 then cast(p.pvp2 as decimal(30,3))
                                 else cast(p.pvp2 as decimal(11,4))
                            end
                       else cast(p.pvp2 as decimal(11,4))
                  end as varchar(12)) as price2,
             cast(case when cast(sql_variant_property(p.pvp3, 'BaseType') as varchar(20)) = 'real'
                       then case when cast(cast(p.pvp3 as decimal(30,0)) as real) = p.pvp3 then cast(p.pvp3 as decimal(30,0))
                                 when cast(cast(p.pvp3 as decimal(30,1)) as real) = p.pvp3 then cast(p.pvp3 as decimal(30,1))
                                 when cast(cast(p.pvp3 as decimal(30,2)) as real) = p.pvp3 then cast(p.pvp3 as decimal(30,2))
                                 when cast(cast(p.pvp3 as decimal(30,3)) as real) = p.pvp3 then cast(p.pvp3 as decimal(30,3))
                                 else cast(p.pvp3 as decimal(11,4))
                            end
                       else cast(p.pvp3 as decimal(11,4))
                  end as varchar(12)) as price3,
             cast(case when cast(sql_variant_property(p.pvp4, 'BaseType') as varchar(20)) = 'real'
                       then case when cast(cast(p.pvp4 as decimal(30,0)) as real) = p.pvp4 then cast(p.pvp4 as decimal(30,0))
                                 when cast(cast(p.pvp4 as decimal(30,1)) as real) = p.pvp4 then cast(p.pvp4 as decimal(30,1))
                                 when cast(cast(p.pvp4 as decimal(30,2)) as real) = p.pvp4 then cast(p.pvp4 as decimal(30,2))
                                 when cast(cast(p.pvp4 as decimal(30,3)) as real) = p.pvp4 then cast(p.pvp4 as decimal(30,3))
                                 else cast(p.pvp4 as decimal(11,4))
                            end
                       else cast(p.pvp4 as decimal(11,4))
                  end as varchar(12)) as price4,
             cast(case when cast(sql_variant_property(p.pvp5, 'BaseType') as varchar(20)) = 'real'
                       then case when cast(cast(p.pvp5 as decimal(30,0)) as real) = p.pvp5 then cast(p.pvp5 as decimal(30,0))
                                 when cast(cast(p.pvp5 as decimal(30,1)) as real) = p.pvp5 then cast(p.pvp5 as decimal(30,1))
                                 when cast(cast(p.pvp5 as decimal(30,2)) as real) = p.pvp5 then cast(p.pvp5 as decimal(30,2))
                                 when cast(cast(p.pvp5 as decimal(30,3)) as real) = p.pvp5 then cast(p.pvp5 as decimal(30,3))
                                 else cast(p.pvp5 as decimal(11,4))
                            end
                       else cast(p.pvp5 as decimal(11,4))
                  end as varchar(12)) as price5,
             cast('T' as varchar(1)) as change_sale_price,
             cast('T' as varchar(1)) as grant_offer,
             0 as product_type,
             0 as class,
             245 as button_color,
             cast(p.codbarras as varchar(20)) as bar_code,
             cast(case when cast(sql_variant_property(p.tara, 'BaseType') as varchar(20)) = 'real'
                       then case when cast(cast(p.tara as decimal(30,0)) as real) = p.tara then cast(p.tara as decimal(30,0))
                                 when cast(cast(p.tara as decimal(30,1)) as real) = p.tara then cast(p.tara as decimal(30,1))
                                 when cast(cast(p.tara as decimal(30,2)) as real) = p.tara then cast(p.tara as decimal(30,2))
                                 else cast(p.tara as decimal(7,3))
                            end
                       else cast(p.tara as decimal(7,3))
                  end as varchar(8)) as net_weight,
             cast(cast(0.000 as decimal(10,6)) as varchar(11)) as unit_weight
        from produtos p
        left join (select family, subfamily, min(new_code) as new_code
                     from IMP_FAMILIES
                    group by family, subfamily) ifa
               on p.familia = ifa.family and p.subfam = ifa.subfamily
        left join (select code, min(new_code) as new_code
                     from imp_params
                    where param_type = 'TIVA'
                    group by code) iva
               on cast(p.iva as varchar(10)) = iva.code
       where p.codigo <> '0'
-- end of statement
select cast(? as datetime) DATAINI , cast(? as datetime) DATAFIM ,  cast(? as varchar(250)) SELECTED_STORES,  cast(? as varchar(250)) DATA,  cast(? as varchar(250)) DATAINI,  cast(? as varchar(250)) DATAFIM,  cast(? as varchar(250)) ROUNDCURR,  cast(? as varchar(250)) ROUNDTOT,  cast(? as varchar(250)) ROUNDQNT 
-- end of statement
select count(*) as n from (select e.codigo from empregados e group by e.codigo, e.nome) c
-- end of statement
select cast(row_number() over (order by e.codigo asc, e.nome asc,
                                             cast(cast(e.nome as varchar(35)) as varbinary(35)) asc) as varchar(6)) as code,
             cast(e.nome as varchar(35)) as name,
             cast('' as varchar(5)) as dictionary,
             cast(e.nome as varchar(16)) as internal_name,
             cast('' as varchar(35)) as address,
             cast('' as varchar(30)) as city,
             cast('' as varchar(25)) as postal_code,
             cast('' as varchar(20)) as phone,
             cast('' as varchar(20)) as tax_number,
             cast('' as varchar(20)) as identification,
             cast('' as varchar(10)) as hire_date,
             cast('' as varchar(10)) as card_number,
             0 as receive_from,
             0 as send_to,
             cast('' as varchar(1)) as comission_code,
             cast('' as varchar(1)) as category,
             cast('' as varchar(4)) as passwfo,
             245 as button_color,
             cast('1:1000' as varchar(32)) as table_group,
             cast('T' as varchar(1)) as locks_table,
             cast('T' as varchar(1)) as purge_order,
             cast('T' as varchar(1)) as purge_wsubtotal,
             cast('T' as varchar(1)) as handle_order,
             cast('T' as varchar(1)) as query_table,
             cast('T' as varchar(1)) as close_table,
             cast('T' as varchar(1)) as radio_close_table,
             cast('T' as varchar(1)) as handle_invoice,
             cast('T' as varchar(1)) as update_cc,
             1 as offer_price_code,
             cast('100.00' as varchar(6)) as perc_offer_price,
             cast('5.00' as varchar(9)) as base_offer,
             1 as consumption_price,
             cast('100.00' as varchar(6)) as perc_consumption_price,
             cast('5.00' as varchar(9)) as base_consumption,
             cast('T' as varchar(1)) as changed,
             cast('F' as varchar(1)) as deleted,
             cast('01/01/1970' as varchar(10)) as deleted_date,
             cast('0' as varchar(9)) as cashierfund,
             cast('0' as varchar(9)) as reserved1
        from empregados e
       group by e.codigo, e.nome
-- end of statement
select cast(? as datetime) DATAINI , cast(? as datetime) DATAFIM ,  cast(? as varchar(250)) SELECTED_STORES,  cast(? as varchar(250)) DATA,  cast(? as varchar(250)) DATAINI,  cast(? as varchar(250)) DATAFIM,  cast(? as varchar(250)) ROUNDCURR,  cast(? as varchar(250)) ROUNDTOT,  cast(? as varchar(250)) ROUNDQNT 
-- end of statement
select count(*) as n from clientes c
-- end of statement
select cast(row_number() over (order by c.nome asc,
                                             cast(c.contribuinte as varchar(20)) asc,
                                             cast(c.morada as varchar(35)) asc,
                                             cast(c.telefone as varchar(20)) asc,
                                             cast(c.fax as varchar(20)) asc,
                                             cast(c.codpostal as varchar(25)) asc,
                                             cast(c.codpostal1 as varchar(25)) asc,
                                             cast(c.obs as varchar(43)) asc,
                                             c.datanascimento asc,
                                             cast(cast(c.nome as varchar(40)) as varbinary(40)) asc,
                                             cast(cast(c.contribuinte as varchar(20)) as varbinary(20)) asc,
                                             cast(cast(c.morada as varchar(35)) as varbinary(35)) asc,
                                             cast(cast(c.telefone as varchar(20)) as varbinary(20)) asc,
                                             cast(cast(c.fax as varchar(20)) as varbinary(20)) asc,
                                             cast(cast(c.codpostal as varchar(25)) as varbinary(25)) asc,
                                             cast(cast(c.codpostal1 as varchar(25)) as varbinary(25)) asc,
                                             cast(cast(c.obs as varchar(43)) as varbinary(43)) asc) as varchar(6)) as code,
             cast('0' as varchar(6)) as associate,
             cast(c.nome as varchar(40)) as name,
             cast(c.morada as varchar(35)) as address,
             cast('' as varchar(30)) as city,
             cast(isnull(cast(c.codpostal as varchar(25)), '') + isnull(cast(c.codpostal1 as varchar(25)), '') as varchar(25)) as postal_code,
             cast(c.telefone as varchar(20)) as phone,
             cast(c.fax as varchar(20)) as fax,
             cast(c.contribuinte as varchar(20)) as tax_number,
             cast('' as varchar(1)) as discount_group,
             cast('' as varchar(10)) as card_number,
             cast('' as varchar(10)) as card_expiration,
             cast('0' as varchar(6)) as monolevel_client,
             cast('1' as varchar(1)) as quality,
             cast('0,00' as varchar(13)) as credit_limit,
             cast('0,00' as varchar(13)) as total_credit,
             cast('0,00' as varchar(13)) as total_debt,
             cast('0,00' as varchar(13)) as balance,
             cast(case when c.datanascimento = '1899-12-30T00:00:00.000'
                       then ''
                       else CONVERT(varchar(10),c.datanascimento,103)
                  end as varchar(10)) as birth_date,
             cast('1' as varchar(4)) as zone,
             cast(c.obs as varchar(43)) as obs,
             cast('0' as varchar(1)) as pvp,
             cast('0' as varchar(6)) as points,
             cast('' as varchar(40)) as address_obs
        from clientes c
-- end of statement
select cast(? as datetime) DATAINI , cast(? as datetime) DATAFIM ,  cast(? as varchar(250)) SELECTED_STORES,  cast(? as varchar(250)) DATA,  cast(? as varchar(250)) DATAINI,  cast(? as varchar(250)) DATAFIM,  cast(? as varchar(250)) ROUNDCURR,  cast(? as varchar(250)) ROUNDTOT,  cast(? as varchar(250)) ROUNDQNT 
-- end of statement
select count(*) as n from armazens a
-- end of statement
select cast(row_number() over (order by a.descricao asc,
                                             cast(cast(a.descricao as varchar(20)) as varbinary(20)) asc) as varchar(6)) as code,
             cast(a.descricao as varchar(20)) as name
        from armazens a
-- end of statement
